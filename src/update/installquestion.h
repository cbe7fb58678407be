#pragma once

#include <QMessageBox>

// The question whether to install a downloaded update now. With
// `closeOnQuit`, quitting the application while the box is open closes it
// (the installer then stays for the next start). True for "Ok".
bool askToInstallUpdate(bool closeOnQuit);
