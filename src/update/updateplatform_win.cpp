/*
 * Windows back end: installers end in ".exe" and carry their Authenticode signature inside, so
 * there is no detached signature address. isTrusted needs three things: WinVerifyTrust must accept
 * the file with whole-chain revocation checks, the signer certificate's display name must equal
 * MakerPublisher exactly, and the product version in the file's version resource must equal the
 * expected version once trailing zero parts are dropped. startInstaller holds a read handle that
 * denies others write and delete access while it checks and starts the file. It deletes the file
 * when the check fails.
 */
#include "update/updateplatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <vector>

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace UpdatePlatform
{

namespace
{

constexpr char SilentArgument[] = "/silent";
// The publisher name the maker's code-signing certificate carries.
constexpr wchar_t MakerPublisher[] = L"Kestrelhub";

bool hasValidAuthenticode(const std::wstring &path)
{
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // WTD_STATEACTION_VERIFY keeps the verification state in data.hWVTStateData so the signer
    // certificate can be read afterwards. WTD_UI_NONE keeps the check silent.
    const LONG status = WinVerifyTrust(nullptr, &action, &data);
    bool publisherMatches = false;
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        // Signer 0 and certificate 0 of its chain give the primary signature's leaf certificate. A
        // missing link at any step leaves publisherMatches false.
        CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT *cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (cert && cert->pCert) {
            wchar_t name[256] = {};
            // The buffer is zeroed and its 256-character length is passed, so the name is always
            // terminated. wcscmp then requires an exact, case-sensitive match.
            CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
            publisherMatches = wcscmp(name, MakerPublisher) == 0;
        }
    }
    // The close call runs on every path, including failures, and releases the state that the
    // verify call kept.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return publisherMatches;
}

// The version the installer's own version resource gives, trailing zero
// parts dropped ("1.14.0.0" reads "1.14"). Authenticode signs the resource
// with the bytes, so a feed cannot relabel an old installer.
QString signedVersion(const std::wstring &path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return QString();
    std::vector<char> data(size);
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&info), &length) || !info)
        return QString();
    // These are the product version's four 16-bit parts, high and low words of the MS then LS
    // doublewords, in that order.
    QStringList parts{
        QString::number(HIWORD(info->dwProductVersionMS)), QString::number(LOWORD(info->dwProductVersionMS)),
        QString::number(HIWORD(info->dwProductVersionLS)), QString::number(LOWORD(info->dwProductVersionLS))};
    while (parts.size() > 1 && parts.last() == QLatin1String("0"))
        parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

// The expected version gets the same trimming, so "1.14.0" from the feed equals "1.14" from the
// resource. Parts still compare as text, so "01" differs from "1".
QString withoutTrailingZeros(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() > 1 && parts.last() == QLatin1String("0"))
        parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString feedKey()
{
    return QStringLiteral("windows");
}

QString appcastPlatform()
{
    return QStringLiteral("Q_OS_WIN32");
}

QString installerSuffix()
{
    return QStringLiteral(".exe");
}

QUrl signatureUrl(const QUrl &)
{
    // Authenticode signatures travel inside the installer.
    return QUrl();
}

bool isTrusted(const QString &installerPath, const QString &version)
{
    const std::wstring path = installerPath.toStdWString();
    return hasValidAuthenticode(path) && signedVersion(path) == withoutTrailingZeros(version);
}

bool startInstaller(const QString &installerPath, const QString &version, QString *why)
{
    // Held open without sharing write or delete access from the check until
    // the start, so the checked file is the one that runs.
    const HANDLE held = CreateFileW(installerPath.toStdWString().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the file cannot be opened, nothing is checked, started or deleted.
    if (held == INVALID_HANDLE_VALUE) {
        if (why)
            *why = QCoreApplication::translate("Downloader", "it cannot be opened");
        return false;
    }
    // isTrusted opens the file again by path; FILE_SHARE_READ on the held handle still permits
    // read-only opens.
    const bool trusted = isTrusted(installerPath, version);
    const bool started = trusted && QProcess::startDetached(installerPath, {QLatin1String(SilentArgument)});
    // The handle is released only after startDetached has returned, so nobody can write or delete
    // the file between check and start.
    CloseHandle(held);
    if (!trusted) {
        qWarning("Update installer %s failed its signature check and was deleted", qPrintable(installerPath));
        // Removal comes after CloseHandle, since the held handle denies delete access.
        QFile::remove(installerPath);
        if (why)
            *why =
                QCoreApplication::translate("Downloader", "it is not signed by the maker as version %1; it was deleted")
                    .arg(version);
    } else if (!started && why) {
        *why = QCoreApplication::translate("Downloader", "it cannot be run");
    }
    return started;
}

} // namespace UpdatePlatform
