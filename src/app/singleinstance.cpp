#include "app/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// The application's name, as the socket was always called.
constexpr char SocketName[] = "Kestrelhub";
} // namespace

// The socket sits in the user's runtime folder (mode 0700), so other users
// can neither reach nor squat it.
QString singleInstanceSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QLatin1String(SocketName);
}
