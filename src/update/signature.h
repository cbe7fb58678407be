#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of update installers.

// Whether `signature` (64 bytes) signs `message` under the raw 32-byte
// Ed25519 `publicKey`.
bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// A signature file's content as the 64 signature bytes: the file holds them
// raw or as base64 text. Empty when it is neither.
QByteArray decodeSignature(const QByteArray &stored);

// Whether `storedSignature` (a signature file's content) signs the installer
// whose bytes have this SHA-256 as the installer of `version`. Signatures of
// the bytes alone, as older builds made them, are refused.
bool verifyInstallerSignature(const QByteArray &publicKey, const QString &version, const QByteArray &sha256,
                              const QByteArray &storedSignature);

// Signature files larger than this are not signatures.
inline constexpr qint64 MaxSignatureFileSize = 1024;

// The public key built into the client (raw 32 bytes): the maker's, given as
// KH_UPDATE_PUBLIC_KEY, or else the throw-away key that a build without it
// made for its tests. scripts/package refuses to package the latter.
QByteArray builtInUpdateKey();
