/*
 * Parses the JSON update feed for one platform key and vets every address the updaters fetch or
 * open. parseUpdateFeed fills a FeedEntry that the updater then acts on. installerFileName and
 * installerVersion derive a saved file name from a download address and a version from that name.
 * isAllowedUpdateUrl gates each fetch, isAllowedRedirect each redirect hop, and isWebUrl alone
 * decides what may go to the browser.
 */
#include "update/updatefeed.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

constexpr char UpdatesMember[] = "updates";
constexpr char LatestVersionMember[] = "latest-version";
constexpr char DownloadUrlMember[] = "download-url";
constexpr char OpenUrlMember[] = "open-url";
constexpr char ChangelogMember[] = "changelog";
constexpr char DefaultInstallerName[] = "kestrelhub.bin";
constexpr char ProductName[] = "kestrelhub";

} // namespace

bool parseUpdateFeed(const QByteArray &body, const QString &platformKey, FeedEntry *entry)
{
    QJsonParseError error;
    // Only a parse failure is refused. A valid document whose root is an array passes, and its
    // object() is empty, so every member then reads empty.
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return false;
    // Each lookup tolerates absence: a missing "updates" or platform member gives an empty object,
    // so the four fields become empty strings instead of the parse failing.
    const QJsonObject platform =
        document.object().value(QLatin1String(UpdatesMember)).toObject().value(platformKey).toObject();
    entry->openUrl = platform.value(QLatin1String(OpenUrlMember)).toString();
    entry->changelog = platform.value(QLatin1String(ChangelogMember)).toString();
    entry->downloadUrl = platform.value(QLatin1String(DownloadUrlMember)).toString();
    entry->latestVersion = platform.value(QLatin1String(LatestVersionMember)).toString();
    return true;
}

QString installerFileName(const QString &downloadUrl)
{
    const QString name = downloadUrl.split(QLatin1Char('/')).last();
    return name.isEmpty() ? QLatin1String(DefaultInstallerName) : name;
}

QString installerVersion(const QString &fileName, const QString &suffix)
{
    // Both removals drop every occurrence, not only a prefix or suffix. Lower-casing first makes
    // the product-name match case-insensitive, but the suffix matches only as given.
    return fileName.toLower().remove(QLatin1String(ProductName)).remove(suffix);
}

bool isAllowedUpdateUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // https is accepted for any host.
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    // Only the hop's schemes matter here: http to http on localhost passes, while https to http is
    // refused even toward localhost.
    const bool downgrade = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                           to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    return !downgrade && isAllowedUpdateUrl(to);
}

bool isWebUrl(const QUrl &url)
{
    // Unlike isAllowedUpdateUrl, this accepts plain http to any host, because it only decides what
    // the browser may be handed.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
