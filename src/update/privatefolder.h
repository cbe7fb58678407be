#pragma once

#include <QString>

// The folder update installers wait in: a real folder (no link) of this
// user's that nobody else may enter or change. Anyone who could write there
// could swap an installer between its check and its start.

// Makes the folder (and its parents) when it is missing and closes a folder
// of this user's that is open to others (older versions made it with the
// default umask). False, with the reason, when it cannot be such a folder.
bool ensurePrivateFolder(const QString &path, QString *why = nullptr);

// Whether the folder is such a folder now, looked at without following a
// link. Checked before every use.
bool isPrivateFolder(const QString &path, QString *why = nullptr);
