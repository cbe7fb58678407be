/*
 * Checks an installer's signature with OpenSSL's Ed25519. The stored signature, raw or in Base64,
 * is brought to 64 raw bytes. It is then verified over the message installerSignedMessage builds
 * from the version and digest, against a 32-byte raw public key.
 */
#include "update/signature.h"

#include "update/installermessage.h"
#include "update/updatekey.h"

#include <openssl/evp.h>

#include <memory>

namespace
{

constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

} // namespace

// Exactly 64 bytes are taken as raw. Anything else is trimmed and decoded as strict Base64; a
// padded 88-character string decodes to 64 bytes. Any other outcome gives an empty array, which
// verifyEd25519 rejects.
QByteArray decodeSignature(const QByteArray &stored)
{
    if (stored.size() == Ed25519SignatureSize)
        return stored;
    const QByteArray decoded = QByteArray::fromBase64(stored.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded.size() == Ed25519SignatureSize ? decoded : QByteArray();
}

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != Ed25519KeySize || signature.size() != Ed25519SignatureSize)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest argument is null and the whole message goes
    // to the one-shot EVP_DigestVerify.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a return of exactly 1 counts as valid; both 0 and negative errors give false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

bool verifyInstallerSignature(const QByteArray &publicKey, const QString &version, const QByteArray &sha256,
                              const QByteArray &storedSignature)
{
    // An empty version, or a stored signature larger than MaxSignatureFileSize, is refused before
    // any decoding.
    if (version.isEmpty() || storedSignature.size() > MaxSignatureFileSize)
        return false;
    return verifyEd25519(publicKey, installerSignedMessage(version, sha256), decodeSignature(storedSignature));
}

QByteArray builtInUpdateKey()
{
    // The key is compiled in as hex and decoded on each call.
    return QByteArray::fromHex(QByteArrayLiteral(KH_UPDATE_PUBLIC_KEY_HEX));
}
