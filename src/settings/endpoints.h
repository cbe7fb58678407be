#pragma once

#include <QString>

// Where the service lives. Each address is fixed at build time and can be
// overridden at run time by an environment variable, so a local stand-in
// service can be used without a rebuild.
namespace Endpoints {

inline constexpr char ServiceUrlVariable[] = "KESTRELHUB_SERVICE_URL";
inline constexpr char ContentUrlVariable[] = "KESTRELHUB_CONTENT_URL";
inline constexpr char HelpUrlVariable[] = "KESTRELHUB_HELP_URL";
inline constexpr char AnalyticsHostVariable[] = "KESTRELHUB_ANALYTICS_HOST";
inline constexpr char ProxyTestUrlVariable[] = "KESTRELHUB_PROXY_TEST_URL";

inline constexpr char HomePagePath[] = "/projects";
inline constexpr char ProjectApiPath[] = "/api/projects";
inline constexpr char UpdateFeedPath[] = "/windows/updates.json";
inline constexpr char AppcastPath[] = "/windows/570.xml";
inline constexpr char AppcastFallbackPath[] = "/windows/091.xml";
inline constexpr char ChangeLogPathZh[] = "/windows/zh/changelog.html";
inline constexpr char ChangeLogPathEn[] = "/windows/en/changelog.html";
// Where the service accepts WebSocket connections (live updates).
inline constexpr char WebSocketPath[] = "/socket";

inline constexpr char SessionCookieName[] = "KESTRELHUB_SESSIONID";
inline constexpr char SessionSignatureCookieName[] = "KESTRELHUB_SESSIONID.sig";
inline constexpr char FileKeyQueryItem[] = "filekey";

// Addresses without a trailing slash.
QString serviceUrl();
QString contentUrl();
QString helpUrl();
QString analyticsHost();
QString proxyTestUrl();
QString organizationDomain();

// The appcast address: from the environment's content server when that is
// overridden, otherwise from the built-in configuration file.
QString appcastUrl();

} // namespace Endpoints
