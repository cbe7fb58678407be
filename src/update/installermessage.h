#pragma once

#include <QByteArray>
#include <QString>

// What the maker signs for an update installer: a fixed first line, the
// version the installer installs and the SHA-256 of its bytes. Naming the
// version keeps a feed from offering an old signed installer as a newer one.
// The client checks this message; the stand-in service signs it.
QByteArray installerSignedMessage(const QString &version, const QByteArray &sha256);
