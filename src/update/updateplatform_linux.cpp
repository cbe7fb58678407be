/*
 * Linux back end: installers end in ".run" and are proven genuine by a detached Ed25519 signature
 * published and stored with an extra ".sig" suffix. openTrusted is the single check path. It
 * requires the installer's folder to be private, hashes the file through the open InstallerFile,
 * and verifies the stored signature for the given version under the built-in key. isTrusted runs
 * only that check. startInstaller runs it on the same open file it then starts, and deletes
 * installer and signature when the signature does not match.
 */
#include "update/updateplatform.h"

#include "update/installerfile.h"
#include "update/privatefolder.h"
#include "update/signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace UpdatePlatform
{

namespace
{

constexpr char SilentArgument[] = "/silent";

QByteArray storedSignature(const QString &installerPath)
{
    QFile file(signaturePath(installerPath));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Reading one byte past MaxSignatureFileSize hands an oversized file on as longer than the
    // limit rather than as a truncated prefix. A missing or unreadable file yields an empty array.
    return file.read(MaxSignatureFileSize + 1);
}

// Opens the installer in its private folder and checks its signature through
// the open descriptor. False, with the reason, when it may not run;
// `notSigned` tells that it was read and is not the maker's.
bool openTrusted(InstallerFile &file, const QString &installerPath, const QString &version, QString *why,
                 bool *notSigned = nullptr)
{
    // This check comes first; failing it leaves notSigned false, so startInstaller keeps the
    // files.
    if (!isPrivateFolder(QFileInfo(installerPath).absolutePath(), why))
        return false;
    if (!file.isOpen()) {
        *why = file.errorString();
        return false;
    }
    // The digest comes from the already-open InstallerFile, the same object that startInstaller
    // later starts.
    const QByteArray digest = file.sha256();
    if (digest.isEmpty()) {
        *why = file.errorString();
        return false;
    }
    // The version is part of what is verified, so a genuine installer signed as another version is
    // still refused.
    if (!verifyInstallerSignature(builtInUpdateKey(), version, digest, storedSignature(installerPath))) {
        if (notSigned)
            *notSigned = true;
        *why = QCoreApplication::translate("Downloader", "it is not signed by the maker as version %1").arg(version);
        return false;
    }
    return true;
}

} // namespace

QString feedKey()
{
    return QStringLiteral("linux");
}

QString appcastPlatform()
{
    return QStringLiteral("Q_OS_LINUX");
}

QString installerSuffix()
{
    return QStringLiteral(".run");
}

QUrl signatureUrl(const QUrl &installerUrl)
{
    QUrl url = installerUrl;
    url.setPath(installerUrl.path() + QLatin1String(".sig"));
    return url;
}

bool isTrusted(const QString &installerPath, const QString &version)
{
    InstallerFile file(installerPath);
    QString why;
    // The reason is discarded; callers only learn yes or no.
    return openTrusted(file, installerPath, version, &why);
}

bool startInstaller(const QString &installerPath, const QString &version, QString *why)
{
    QString reason;
    InstallerFile file(installerPath);
    bool started = false;
    bool notSigned = false;
    if (!openTrusted(file, installerPath, version, &reason, &notSigned)) {
        // Deletion follows only a verified mismatch. A file that could not be opened or hashed, or
        // a non-private folder, leaves both files in place.
        if (notSigned) {
            // Opened and read, but not the maker's: never worth keeping.
            QFile::remove(installerPath);
            QFile::remove(signaturePath(installerPath));
            reason = QCoreApplication::translate("Downloader", "%1; it was deleted").arg(reason);
        }
    } else if (file.startDetached({QLatin1String(SilentArgument)})) {
        started = true;
    } else {
        reason = QCoreApplication::translate("Downloader", "it cannot be run: %1").arg(file.errorString());
    }
    if (!started)
        qWarning("Update installer %s did not start: %s", qPrintable(installerPath), qPrintable(reason));
    if (why)
        *why = reason;
    return started;
}

} // namespace UpdatePlatform
