#pragma once

#include <QByteArray>
#include <QString>

// Where the single-instance socket of this user lives.
QString singleInstanceSocketPath();

// Hands one line to the instance listening on the socket, if one does. It
// runs before the application object exists, so that a second start (a link
// clicked while the client runs) is over in a few milliseconds; false when
// no instance answers.
bool knockOnRunningInstance(const QString &socketPath, const QByteArray &line);
