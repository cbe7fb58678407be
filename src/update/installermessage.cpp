#include "update/installermessage.h"

namespace
{
// A new layout of the message gets a new first line.
constexpr char FirstLine[] = "Kestrelhub update installer, signature 2\n";
} // namespace

QByteArray installerSignedMessage(const QString &version, const QByteArray &sha256)
{
    // The digest has a fixed length at the end, so the version may hold any
    // character without two messages reading the same.
    return QByteArray(FirstLine) + "version " + version.toUtf8() + "\nsha256 " + sha256.toHex() + '\n';
}
