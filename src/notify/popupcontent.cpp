/*
 * Pure text helpers that turn a notification's fields into the pop-up page. splitTitle() decides
 * what goes into the title and the content, and safeIcon() filters the icon address.
 * fillTemplate() puts the icon, title and content into the template in one scan and escapes each
 * value.
 */
#include "notify/popupcontent.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace PopupContent {

namespace {

constexpr char ImagePlaceholder[] = "img";
constexpr char TitlePlaceholder[] = "title";
constexpr char ContentPlaceholder[] = "content";

// The box shows one line of each, cut at 280 px; longer text only costs time
// and could push the page past what the engine loads from memory.
constexpr int MaxShownLength = 1000;
// An icon above 512 KiB is dropped whole, because cutting a data URL would break it.
constexpr int MaxIconLength = 512 * 1024;

QString shown(const QString &text)
{
    // The text is cut before it is escaped, so an entity is never split; "&" still becomes
    // "&amp;", so the result can run past 1000 characters.
    return text.left(MaxShownLength).toHtmlEscaped();
}

} // namespace

Texts splitTitle(const QString &title, const QString &content)
{
    if (!content.isEmpty())
        return {title, content};
    // "Alice:Hi:there" gives three parts, and only the first two are used.
    const QStringList parts = title.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return {title, content};
    return {parts.at(1), QCoreApplication::translate("Popup", "The message from ") + parts.at(0)};
}

QString safeIcon(const QString &icon)
{
    if (icon.size() > MaxIconLength)
        return QString();
    // A data:image address is not parsed; only its length limits it.
    if (icon.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
        return icon;
    const QUrl url(icon, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A host is required, so an address like "http:foo" is rejected.
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return icon;
    return QString();
}

QString fillTemplate(const QString &pageTemplate, const QString &icon, const QString &title, const QString &content)
{
    static const QRegularExpression placeholder(QStringLiteral("@(img|title|content)"));
    const QString iconAttribute = safeIcon(icon).toHtmlEscaped();
    QString page;
    page.reserve(pageTemplate.size() + iconAttribute.size() + 2 * MaxShownLength);
    int from = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(pageTemplate);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the template text between the previous placeholder and this one.
        page += QStringView(pageTemplate).mid(from, match.capturedStart() - from);
        const QStringView name = match.capturedView(1);
        if (name == QLatin1String(ImagePlaceholder))
            page += iconAttribute;
        else if (name == QLatin1String(TitlePlaceholder))
            page += shown(title);
        else if (name == QLatin1String(ContentPlaceholder))
            page += shown(content);
        // Scanning goes on after the placeholder in the template, so an inserted value is never
        // scanned for placeholders.
        from = match.capturedEnd();
    }
    page += QStringView(pageTemplate).mid(from);
    return page;
}

} // namespace PopupContent
