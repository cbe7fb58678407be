#include "downloads/downloadnames.h"

#include "settings/endpoints.h"
#include "shell/linkpolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace
{

constexpr char FallbackFileName[] = "download";
constexpr QChar Replacement = QLatin1Char('_');

bool isTaken(const QString &path, const QSet<QString> &taken)
{
    const QFileInfo info(path);
    // A dangling link counts too: writing through it would land somewhere else.
    return info.exists() || info.isSymLink() || taken.contains(QDir::cleanPath(info.absoluteFilePath()));
}

// Characters that would break a line, or make a name read as something else
// ("…exe.txt" that is "….exe").
bool isUnsafeCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x200e || c == 0x200f;
}

int utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

// The text cut to `maxBytes` of UTF-8, never inside a surrogate pair.
QString cutToBytes(const QString &text, int maxBytes)
{
    QString cut = text;
    while (!cut.isEmpty() && utf8Size(cut) > maxBytes) {
        cut.chop(1);
        if (!cut.isEmpty() && QChar(cut.back()).isHighSurrogate())
            cut.chop(1);
    }
    return cut;
}

// `stem` + `suffix` in at most `maxBytes`, shortening the stem; a suffix that
// would leave the stem less than half the room is cut along with it.
QString joinFitted(const QString &stem, const QString &suffix, int maxBytes)
{
    if (utf8Size(stem) + utf8Size(suffix) <= maxBytes)
        return stem + suffix;
    const int suffixBytes = utf8Size(suffix);
    if (suffixBytes > maxBytes / 2)
        return cutToBytes(stem + suffix, maxBytes);
    return cutToBytes(stem, maxBytes - suffixBytes) + suffix;
}

bool isUsableName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QString safeFileName(const QString &suggestedName)
{
    QString name = suggestedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar &c : name) {
        if (isUnsafeCharacter(c.unicode()))
            c = Replacement;
    }
    name = name.trimmed();
    return isUsableName(name) ? name : QString();
}

QString downloadFileName(const QString &suggestedName, const QUrl &url)
{
    QString name = safeFileName(suggestedName);
    if (name.isEmpty())
        name = safeFileName(url.path(QUrl::FullyDecoded));
    if (name.isEmpty())
        name = QLatin1String(FallbackFileName);
    name = fitFileName(name);
    // Cutting may leave only dots or nothing of a name made of them.
    return isUsableName(name.trimmed()) ? name : QString::fromLatin1(FallbackFileName);
}

QString fitFileName(const QString &name, int maxBytes)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return joinFitted(name, QString(), maxBytes);
    return joinFitted(name.left(dot), name.mid(dot), maxBytes);
}

QString uniqueFileName(const QString &path, const QString &pattern, const QSet<QString> &taken)
{
    if (!isTaken(path, taken))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? name.left(dot) : name;
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        // The mark must fit too: the stem gives way for it.
        const QString candidate = joinFitted(stem, pattern.arg(n) + extension, MaxDownloadNameBytes);
        const QString candidatePath = folder.absoluteFilePath(candidate);
        if (!isTaken(candidatePath, taken))
            return candidatePath;
    }
}

QString fileKeyOfUrl(const QUrl &url)
{
    const QUrlQuery query(url);
    const QString item = QLatin1String(Endpoints::FileKeyQueryItem);
    if (query.hasQueryItem(item))
        return query.queryItemValue(item);
    const QString text = url.toString();
    const int question = text.indexOf(QLatin1Char('?'));
    return question >= 0 ? text.left(question) : QString();
}

QString fileKeyOfDownload(const QUrl &url)
{
    return LinkPolicy::isServiceOrigin(url) ? fileKeyOfUrl(url) : QString();
}
