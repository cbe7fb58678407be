#pragma once

#include <QString>
#include <QStringList>

// How the client introduces itself to the service.
namespace ProfileIdentity {

inline constexpr char ProductToken[] = " Kestrelhub/";

// "zh-CN,en-US;q=0.67,en;q=0.33" for {zh-CN, en-US, en}.
QString acceptLanguage(const QStringList &uiLanguages);

// The engine's agent without its own "QtWebEngine/<version>" token, with our
// product token appended.
QString userAgent(const QString &engineAgent, const QString &version);

} // namespace ProfileIdentity

// Remote debugging of pages is opt-in: an open port hands the user's session
// to any local process. Returns the port to use, or an empty string.
QString remoteDebuggingPort(const QStringList &arguments, const QString &presetPort);
inline constexpr char RemoteDebuggingVariable[] = "QTWEBENGINE_REMOTE_DEBUGGING";
inline constexpr char NoDebugArgument[] = "-nodebug";
inline constexpr char ChromiumFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// The engine's own switches that open a debugging port or pipe
// ("--remote-debugging-port=9222" and its kin, with one dash or two).
bool isRemoteDebuggingSwitch(const QString &argument);
// The arguments without those switches; "-nodebug" removes them from the
// command line and from the engine's flags variable.
QStringList withoutRemoteDebuggingSwitches(const QStringList &arguments);
inline constexpr char RemoteDebuggingPort[] = "23654";
