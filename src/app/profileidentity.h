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
inline constexpr char RemoteDebuggingPort[] = "23654";
