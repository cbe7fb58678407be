// Fuzz target: reading a downloaded signature file and checking it against an
// installer's digest and version.
#include "update/signature.h"

#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char *>(data), int(size));
    static const QByteArray key(32, '\x42');
    static const QByteArray digest = QCryptographicHash::hash("installer", QCryptographicHash::Sha256);
    decodeSignature(stored);
    verifyInstallerSignature(key, QStringLiteral("1.14"), digest, stored);
    return 0;
}
