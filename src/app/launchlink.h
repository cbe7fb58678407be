#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// "kestrelhub:" links, as the desktop hands them to the program: which page of
// the service a link stands for. A link comes from anywhere (a web page, a
// chat message, another program), so it can only ever name a path of the
// service's own origin.
namespace LaunchLink
{

inline constexpr char Scheme[] = "kestrelhub";
// The host of the form that carries the path as a query item.
inline constexpr char OpenHost[] = "open";
inline constexpr char PathItem[] = "path";
// Longer input is refused unread; it also caps what the single-instance
// socket takes from a second process.
inline constexpr int MaxLength = 2048;

// The address of the service's origin that the link stands for
// ("kestrelhub://projects/p1" and "kestrelhub://open?path=/projects/p1" both
// stand for <origin>/projects/p1), or an empty URL when the link is refused.
QUrl serviceAddress(const QString &link, const QUrl &serviceOrigin);

// The first argument that is a "kestrelhub:" link, or an empty string.
QString linkArgument(const QStringList &arguments);

} // namespace LaunchLink
