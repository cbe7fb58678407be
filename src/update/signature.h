#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of update installers.

// Whether `signature` (64 bytes) signs `size` bytes at `data` under the raw
// 32-byte Ed25519 `publicKey`.
bool verifyEd25519(const QByteArray &publicKey, const uchar *data, qint64 size, const QByteArray &signature);

// The same for a file on disk and the signature file beside it. A signature
// file may hold the 64 raw bytes or their base64 text.
bool verifyFileSignature(const QString &path, const QString &signaturePath, const QByteArray &publicKey);

// Signature files larger than this are not signatures.
inline constexpr qint64 MaxSignatureFileSize = 1024;

// The maker's public key built into the client (raw 32 bytes; empty when the
// build was given none, in which case no installer is ever trusted).
QByteArray builtInUpdateKey();
