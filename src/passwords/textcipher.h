#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Encrypts the texts of the password store: the UTF-16LE code units,
// zero-padded to whole blocks (at least one zero byte), AES-128-CBC without
// further padding, written as lower-case hex. There is one key and one IV for
// every value, so equal texts give equal ciphertexts; the stored format
// depends on that and cannot change. Each call has its own cipher state, so
// any number of threads may use one instance.
class TextCipher
{
public:
    static constexpr int KeySize = 16;
    static constexpr int BlockSize = 16;

    // The key is the MD5 digest of the passphrase's UTF-8 bytes.
    explicit TextCipher(const QString &passphrase);
    // For tests: a given 16-byte key and IV.
    TextCipher(const QByteArray &key, const QByteArray &iv);

    static QByteArray keyFromPassphrase(const QString &passphrase);
    // The IV of every stored value.
    static QByteArray fixedIv();

    QString encrypt(const QString &text) const;
    // The text up to its first zero code unit; nothing when the hex does not
    // decode to whole blocks, the zero padding is missing (another key) or
    // the result is not valid UTF-16.
    std::optional<QString> decrypt(const QString &hex) const;

    // The raw block operations, for callers that pad themselves (and tests).
    // Both fail (return nothing) unless the input is whole blocks.
    std::optional<QByteArray> encryptBlocks(const QByteArray &plain) const;
    std::optional<QByteArray> decryptBlocks(const QByteArray &cipher) const;

    // The zero-padded UTF-16LE bytes of a text, and back.
    static QByteArray paddedUtf16(const QString &text);
    static std::optional<QString> fromPaddedUtf16(const QByteArray &bytes);

private:
    QByteArray m_key;
    QByteArray m_iv;
};
