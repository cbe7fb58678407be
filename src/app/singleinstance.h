#pragma once

#include <QByteArray>
#include <QString>

// Where the single-instance socket may live. Another local user must neither
// answer in our place nor see it, so only a folder of the user's own will do.
namespace SingleInstance
{

// The runtime folder when it is private; otherwise a folder of our own in
// `tempFolder`, created with mode 0700. Empty when no private folder can be
// had (one of that name belongs to someone else or is open to others).
QString socketFolder(const QString &runtimeFolder, const QString &tempFolder);

// A real folder (not a link), owned by this user, closed to everyone else.
bool isPrivateFolder(const QString &path);

} // namespace SingleInstance

// The single-instance socket of this user; empty when there is no private
// folder for it (the client then runs without the guard).
QString singleInstanceSocketPath();

// Hands one line to the instance listening on the socket, if one does. It
// runs before the application object exists, so that a second start (a link
// clicked while the client runs) is over in a few milliseconds; false when
// no instance answers.
bool knockOnRunningInstance(const QString &socketPath, const QByteArray &line);
