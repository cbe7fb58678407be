#include "update/updateplatform.h"

#include <QFile>
#include <QProcess>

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
    const LONG status = WinVerifyTrust(nullptr, &action, &data);
    bool publisherMatches = false;
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT *cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (cert && cert->pCert) {
            wchar_t name[256] = {};
            CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
            publisherMatches = wcscmp(name, MakerPublisher) == 0;
        }
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return publisherMatches;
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

bool isTrusted(const QString &installerPath)
{
    return hasValidAuthenticode(installerPath.toStdWString());
}

bool startInstaller(const QString &installerPath)
{
    if (!isTrusted(installerPath)) {
        qWarning("Update installer %s failed its signature check and was deleted", qPrintable(installerPath));
        QFile::remove(installerPath);
        return false;
    }
    return QProcess::startDetached(installerPath, {QLatin1String(SilentArgument)});
}

} // namespace UpdatePlatform
