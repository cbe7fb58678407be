#pragma once

#include "diagnostics/tararchive.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

// The diagnostic report: one archive of text files that tells a helper what
// the client runs on and what happened lately. It never holds a password,
// a cookie or the passphrase, and crash dumps only when the user asks.
namespace DiagnosticReport {

struct Options {
    bool includeDumps = false;
    // Where crash dumps are written.
    QString dumpFolder;
    // The engine's Chromium version; empty when this process cannot tell.
    QString engineVersion;
    // The Qt platform plugin; empty without a display.
    QString platformName;
    QString renderingMode;
    QString logText;
    // Values struck out wherever they would appear.
    QStringList secrets;
};

// The settings, one "group/key = value" a line, secrets removed.
QString settingsText(QSettings &settings);
// Whether a setting's key names a secret.
bool isSecretKey(const QString &key);
// "Chrome/87.0.4280.144" in a user agent gives "87.0.4280.144".
QString chromiumVersionFromUserAgent(const QString &userAgent);
// The newest crash dumps in `folder`, newest first.
QStringList recentDumps(const QString &folder);

QList<TarArchive::Entry> files(const Options &options);
// Written as a whole; false (with the reason) when it could not be.
bool save(const QString &path, const Options &options, QString *error = nullptr);

} // namespace DiagnosticReport
