#pragma once

#include <QMessageBox>

// The question whether to install a downloaded update now. With
// `closeOnQuit`, quitting the application while the box is open closes it
// (the installer then stays for the next start). True for "Ok".
bool askToInstallUpdate(bool closeOnQuit);

// Tells the user, who said "Ok", that the installer at `path` did not start,
// and why.
void reportInstallerNotStarted(const QString &path, const QString &reason);
