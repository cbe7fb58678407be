#include "passwords/textcipher.h"

#include <QCryptographicHash>
#include <openssl/evp.h>

#include <memory>

namespace
{

// Chosen once for this client; changing it makes every stored value unreadable.
constexpr unsigned char FixedIv[TextCipher::BlockSize] = {0x6b, 0x68, 0x2d, 0x61, 0x75, 0x74, 0x6f, 0x66,
                                                          0x69, 0x6c, 0x6c, 0x2d, 0x69, 0x76, 0x31, 0x37};

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

std::optional<QByteArray> run(const QByteArray &key, const QByteArray &iv, const QByteArray &input, bool encrypt)
{
    if (input.size() % TextCipher::BlockSize != 0 || key.size() != TextCipher::KeySize ||
        iv.size() != TextCipher::BlockSize)
        return std::nullopt;
    if (input.isEmpty())
        return QByteArray();
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        return std::nullopt;
    QByteArray output(input.size() + TextCipher::BlockSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         input.size()) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return std::nullopt;
    output.resize(written + finalWritten);
    return output;
}

} // namespace

TextCipher::TextCipher(const QString &passphrase) : TextCipher(keyFromPassphrase(passphrase), fixedIv()) {}

TextCipher::TextCipher(const QByteArray &key, const QByteArray &iv) : m_key(key), m_iv(iv) {}

QByteArray TextCipher::keyFromPassphrase(const QString &passphrase)
{
    return QCryptographicHash::hash(passphrase.toUtf8(), QCryptographicHash::Md5);
}

QByteArray TextCipher::fixedIv()
{
    return QByteArray(reinterpret_cast<const char *>(FixedIv), BlockSize);
}

QByteArray TextCipher::paddedUtf16(const QString &text)
{
    const int used = text.size() * 2;
    const int length = (used / BlockSize + 1) * BlockSize; // room for at least one zero byte
    QByteArray bytes(length, '\0');
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = text.at(i).unicode();
        bytes[2 * i] = char(unit & 0xff);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    return bytes;
}

std::optional<QString> TextCipher::fromPaddedUtf16(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    int end = 0;
    for (; end + 1 < bytes.size(); end += 2) {
        const ushort unit = ushort(uchar(bytes.at(end))) | ushort(uchar(bytes.at(end + 1))) << 8;
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    // What this cipher writes ends with a zero code unit in the last block. A
    // value encrypted with another key decrypts to noise that almost never
    // does, so it is refused rather than shown (or filled) as garbage.
    if (!bytes.isEmpty() &&
        (bytes.size() % 2 != 0 || end < bytes.size() - BlockSize || !bytes.endsWith(QByteArray(2, '\0'))))
        return std::nullopt;
    // Lone surrogates mean the value was not written by this cipher (or with another key).
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> TextCipher::encryptBlocks(const QByteArray &plain) const
{
    return run(m_key, m_iv, plain, true);
}

std::optional<QByteArray> TextCipher::decryptBlocks(const QByteArray &cipher) const
{
    return run(m_key, m_iv, cipher, false);
}

QString TextCipher::encrypt(const QString &text) const
{
    const std::optional<QByteArray> cipher = encryptBlocks(paddedUtf16(text));
    return cipher ? QString::fromLatin1(cipher->toHex()) : QString();
}

std::optional<QString> TextCipher::decrypt(const QString &hex) const
{
    // Characters that are not hex digits are skipped, as QByteArray::fromHex does.
    const std::optional<QByteArray> plain = decryptBlocks(QByteArray::fromHex(hex.toLatin1()));
    if (!plain)
        return std::nullopt;
    return fromPaddedUtf16(*plain);
}
