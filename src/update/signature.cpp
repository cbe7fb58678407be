#include "update/signature.h"

#include "update/updatekey.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace
{

constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

QByteArray decodeSignature(const QByteArray &stored)
{
    if (stored.size() == Ed25519SignatureSize)
        return stored;
    return QByteArray::fromBase64(stored.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
}

} // namespace

bool verifyEd25519(const QByteArray &publicKey, const uchar *data, qint64 size, const QByteArray &signature)
{
    if (publicKey.size() != Ed25519KeySize || signature.size() != Ed25519SignatureSize || size < 0)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    static const unsigned char empty = 0;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), size ? data : &empty, size_t(size)) == 1;
}

bool verifyFileSignature(const QString &path, const QString &signaturePath, const QByteArray &publicKey)
{
    QFile signatureFile(signaturePath);
    if (!signatureFile.open(QIODevice::ReadOnly) || signatureFile.size() > MaxSignatureFileSize)
        return false;
    const QByteArray signature = decodeSignature(signatureFile.readAll());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Ed25519 signs the whole message at once; mapping the file keeps even a
    // large installer out of the heap.
    const qint64 size = file.size();
    if (size == 0)
        return verifyEd25519(publicKey, nullptr, 0, signature);
    uchar *data = file.map(0, size);
    if (!data)
        return false;
    const bool valid = verifyEd25519(publicKey, data, size, signature);
    file.unmap(data);
    return valid;
}

QByteArray builtInUpdateKey()
{
    return QByteArray::fromHex(QByteArrayLiteral(KH_UPDATE_PUBLIC_KEY_HEX));
}
