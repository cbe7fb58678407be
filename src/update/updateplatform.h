#pragma once

#include <QString>
#include <QUrl>

// What differs between platforms for the updaters: the names the feeds use
// for this platform, and how an installer is proven genuine and started.
// CMake builds one back end (updateplatform_linux.cpp or _win.cpp).
namespace UpdatePlatform
{

// The member of the update feed that describes this platform.
QString feedKey();
// The appcast's "kh:platform" value for this platform.
QString appcastPlatform();
// The suffix of installer file names, dropped to read their version.
QString installerSuffix();

// Whether an appcast enclosure is meant for this platform.
bool RunsOnPlatform(const QString &platform);

// Where the detached signature of an installer is published, or an empty
// address when the platform keeps it inside the installer.
QUrl signatureUrl(const QUrl &installerUrl);
// The file a downloaded detached signature is kept in, beside the installer.
QString signaturePath(const QString &installerPath);

// Whether the installer carries the maker's signature as the installer of
// `version`.
bool isTrusted(const QString &installerPath, const QString &version);

// Checks the installer as the installer of `version` and starts that same
// file, detached, with the single argument "/silent". An installer that
// fails the check is deleted, never started. False, with the reason for the
// user in `why`, when it did not start.
bool startInstaller(const QString &installerPath, const QString &version, QString *why = nullptr);

} // namespace UpdatePlatform
