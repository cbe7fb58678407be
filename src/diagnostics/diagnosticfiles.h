#pragma once

#include <QString>

// The files the diagnostics keep in the client's data folder.
namespace DiagnosticFiles {

// The client's per-user data folder (where its database lives too).
QString dataFolder();
// The text of the last connection check, for the diagnostic report.
QString lastConnectionCheckPath();
// Replaces the file as a whole, so a reader never sees half of it.
bool saveLastConnectionCheck(const QString &report);
QString lastConnectionCheck();

} // namespace DiagnosticFiles
