#include "downloads/downloadnames.h"

#include "settings/endpoints.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace
{

bool isTaken(const QString &path, const QSet<QString> &taken)
{
    const QFileInfo info(path);
    // A dangling link counts too: writing through it would land somewhere else.
    return info.exists() || info.isSymLink() || taken.contains(QDir::cleanPath(info.absoluteFilePath()));
}

} // namespace

QString safeFileName(const QString &suggestedName)
{
    QString name = suggestedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString uniqueFileName(const QString &path, const QString &pattern, const QSet<QString> &taken)
{
    if (!isTaken(path, taken))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    for (int n = 1;; ++n) {
        QString candidate = name;
        const QString mark = pattern.arg(n);
        if (dot >= 0)
            candidate.insert(dot, mark);
        else
            candidate += mark;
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
