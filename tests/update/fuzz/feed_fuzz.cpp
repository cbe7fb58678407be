// Fuzz target: the update feed reader and everything that acts on the
// strings it returns (versions, installer names, addresses).
#include "update/updatefeed.h"
#include "update/updateplatform.h"
#include "update/versions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    FeedEntry entry;
    if (!parseUpdateFeed(body, UpdatePlatform::feedKey(), &entry))
        return 0;
    compareVersions(entry.latestVersion, QStringLiteral("1.13"));
    compareVersions(QStringLiteral("1.13"), entry.latestVersion);
    const QString name = installerFileName(entry.downloadUrl);
    compareVersions(QStringLiteral("1.13"), installerVersion(name, UpdatePlatform::installerSuffix()));
    isAllowedUpdateUrl(QUrl(entry.downloadUrl));
    isWebUrl(QUrl(entry.openUrl));
    return 0;
}
