/*
 * Builds the diagnostic archive. files() gathers plain-text entries (readme, versions, session,
 * rendering, log, settings, crash-dump list, last connection check) and, when asked, the newest
 * crash dumps themselves. save() packs them with TarArchive and writes the result through
 * QSaveFile. Every text entry passes through strike, which replaces each given secret value with
 * "[removed]". settingsText separately hides every setting whose key contains a secret word. Dump
 * files go in unaltered.
 */
#include "diagnostics/diagnosticreport.h"

#include "diagnostics/diagnosticfiles.h"
#include "diagnostics/safemode.h"
#include "diagnostics/startrecord.h"
#include "settings/buildconfig.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSysInfo>

namespace DiagnosticReport {

namespace {

// Stands in both for struck secret values and for the values of secret settings.
constexpr char Removed[] = "[removed]";
// recentDumps stops once it has this many matching files, newest first.
constexpr int RecentDumpCount = 10;
constexpr char DumpFolderInArchive[] = "crash-dumps/";
// Words that make a setting's key a secret, whatever its group.
constexpr const char *SecretKeyWords[] = {"password", "passphrase", "secret", "token", "cookie", "username"};
constexpr char DrmFolder[] = "/sys/class/drm";

// Gives one "name: value" line, with an empty value written as "-": line("DISPLAY", "") gives
// "DISPLAY: -".
QString line(const QString &name, const QString &value)
{
    return name + QLatin1String(": ") + (value.isEmpty() ? QStringLiteral("-") : value) + QLatin1Char('\n');
}

// Byte arrays show only their length, e.g. "[16 bytes]", never their contents; other values that
// cannot become a string show their type name in brackets.
QString settingValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1String(", "));
    case QMetaType::QByteArray:
        return QStringLiteral("[%1 bytes]").arg(value.toByteArray().size());
    default:
        return value.canConvert<QString>() ? value.toString()
                                           : QStringLiteral("[%1]").arg(QLatin1String(value.typeName()));
    }
}

// Reads at most 256 bytes, trimmed, enough for a one-line sysfs attribute; gives an empty string
// when the file cannot be opened.
QString readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(256)).trimmed() : QString();
}

// What the kernel says of each graphics card: no display or GL context needed.
QString graphicsCards()
{
    QString text;
    const QDir drm{QLatin1String(DrmFolder)};
    // The pattern also matches connector entries such as "card0-HDMI-A-1"; the dash check below
    // skips those.
    const QStringList cards = drm.entryList({QStringLiteral("card[0-9]*")}, QDir::AllEntries | QDir::System);
    for (const QString &card : cards) {
        if (card.contains(QLatin1Char('-')))
            continue; // a connector, not a card
        const QString device = drm.filePath(card) + QLatin1String("/device");
        // The driver name is the last part of the device's "driver" symlink target, and is empty
        // when there is no link.
        const QString driver = QFileInfo(QFileInfo(device + QLatin1String("/driver")).symLinkTarget()).fileName();
        text += line(card, QStringLiteral("vendor %1, device %2, driver %3")
                               .arg(readSmallFile(device + QLatin1String("/vendor")),
                                    readSmallFile(device + QLatin1String("/device")),
                                    driver.isEmpty() ? QStringLiteral("-") : driver));
    }
    // With no card found, e.g. when the drm folder is absent, a single "none found" line is
    // written instead.
    return text.isEmpty() ? line(QStringLiteral("Graphics cards"), QStringLiteral("none found")) : text;
}

QString versionsText(const Options &options)
{
    // An empty engine version means the report was made without the web engine, and the line says
    // so rather than showing "-".
    return line(QStringLiteral("Kestrelhub"), QLatin1String(KH_APP_VERSION)) +
           line(QStringLiteral("Qt (running)"), QLatin1String(qVersion())) +
           line(QStringLiteral("Qt (built with)"), QLatin1String(QT_VERSION_STR)) +
           line(QStringLiteral("Chromium (web engine)"),
                options.engineVersion.isEmpty() ? QStringLiteral("unknown: this report was made without the engine")
                                                : options.engineVersion) +
           line(QStringLiteral("Operating system"), QSysInfo::prettyProductName()) +
           line(QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()) +
           line(QStringLiteral("Architecture"), QSysInfo::currentCpuArchitecture());
}

QString sessionText(const Options &options)
{
    QString text;
    // Unset variables come out as "-", so the file always lists the same names in the same order.
    for (const char *name : {"XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY", "DISPLAY",
                             "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "LANG", "LANGUAGE"})
        text += line(QLatin1String(name), qEnvironmentVariable(name));
    text += line(QStringLiteral("Qt platform"), options.platformName);
    return text;
}

QString renderingText(const Options &options)
{
    // The start record is read from its file on every call.
    const StartRecord::Record record = StartRecord::read(StartRecord::path());
    QString text =
        line(QStringLiteral("Rendering"), options.renderingMode) +
        line(QStringLiteral("Safe mode"), SafeMode::isActive() ? QStringLiteral("on") : QStringLiteral("off")) +
        line(QStringLiteral("Compatible mode setting (software rendering)"),
             readBool(Keys::IsSoftwareRender) ? QStringLiteral("on") : QStringLiteral("off")) +
        line(QStringLiteral("Crashed starts in a row"), QString::number(record.crashedStarts)) +
        line(QStringLiteral("Last start"), record.startedAt.toString(Qt::ISODate) +
                                               (record.running ? QStringLiteral(" (not ended cleanly)") : QString()));
    for (const char *name :
         {"QTWEBENGINE_CHROMIUM_FLAGS", "QT_OPENGL", "QT_XCB_GL_INTEGRATION", "LIBGL_ALWAYS_SOFTWARE"})
        text += line(QLatin1String(name), qEnvironmentVariable(name));
    return text + graphicsCards();
}

QString readmeText(bool withDumps)
{
    QString text =
        QStringLiteral("Kestrelhub diagnostic report\n"
                       "\n"
                       "versions.txt          client, Qt, web engine (Chromium) and operating system versions\n"
                       "session.txt           desktop and session type, display, language\n"
                       "rendering.txt         rendering mode, safe mode, graphics cards and drivers\n"
                       "log.txt               the client's latest diagnostic messages\n"
                       "settings.txt          the settings, with passwords, the passphrase and user names removed\n"
                       "crash-dumps.txt       names, sizes and times of the latest crash dumps\n"
                       "connection-check.txt  the last connection check (Help > Network Test)\n");
    // The dump folder is described only when the dumps themselves are included.
    if (withDumps)
        text += QStringLiteral("crash-dumps/          the crash dumps themselves; they may hold parts of the open "
                               "pages, such as messages and passwords\n");
    return text + QStringLiteral("\nNothing was sent anywhere: this file stays where it was saved.\n");
}

// Takes data by value and replaces every occurrence of each secret's UTF-8 bytes: with secret
// "abcd1234", "pass=abcd1234" becomes "pass=[removed]". Secrets shorter than four characters are
// skipped, and an empty list leaves data unchanged.
QByteArray strike(QByteArray data, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        // Short values would strike common words; none of ours is that short.
        if (secret.size() < 4)
            continue;
        data.replace(secret.toUtf8(), Removed);
    }
    return data;
}

} // namespace

// A case-insensitive substring test against SecretKeyWords; the settings group plays no part.
bool isSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    for (const char *word : SecretKeyWords)
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

// Lists every key from allKeys with its value, or with "[removed]" for a secret key; when there
// are no keys it writes "(no settings stored)".
QString settingsText(QSettings &settings)
{
    QString text;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        text += key + QLatin1String(" = ") +
                (isSecretKey(key) ? QLatin1String(Removed) : settingValue(settings.value(key))) + QLatin1Char('\n');
    return text.isEmpty() ? QStringLiteral("(no settings stored)\n") : text;
}

// Returns the dotted number after "Chrome/": "... Chrome/1.2.3 Safari" gives "1.2.3". It is empty
// when the agent has no such part.
QString chromiumVersionFromUserAgent(const QString &userAgent)
{
    static const QRegularExpression chrome(QStringLiteral("Chrome/([0-9.]+)"));
    return chrome.match(userAgent).captured(1);
}

// QDir::Time lists files newest first. Only names of 8-4-4-4-12 lowercase hex digits followed by
// ".dmp" are kept, and other .dmp files are skipped without counting toward the limit.
QStringList recentDumps(const QString &folder)
{
    static const QRegularExpression dumpName(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$"));
    QStringList dumps;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Time);
    for (const QFileInfo &entry : entries) {
        if (dumpName.match(entry.fileName()).hasMatch())
            dumps << entry.absoluteFilePath();
        if (dumps.size() == RecentDumpCount)
            break;
    }
    return dumps;
}

QList<TarArchive::Entry> files(const Options &options)
{
    // All text entries share this UTC time, while dump entries keep their own files' modification
    // times.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<TarArchive::Entry> entries;
    // Every text entry goes through strike, so a secret listed in options is removed even from the
    // log or the saved connection check.
    const auto add = [&](const QString &name, const QString &text) {
        entries.append({name, strike(text.toUtf8(), options.secrets), now});
    };
    add(QStringLiteral("README.txt"), readmeText(options.includeDumps));
    add(QStringLiteral("versions.txt"), versionsText(options));
    add(QStringLiteral("session.txt"), sessionText(options));
    add(QStringLiteral("rendering.txt"), renderingText(options));
    add(QStringLiteral("log.txt"), options.logText.isEmpty() ? QStringLiteral("(no messages)\n") : options.logText);
    QSettings settings{QLatin1String(SettingsOrganization), QLatin1String(SettingsApplication)};
    add(QStringLiteral("settings.txt"), settingsText(settings));

    // One list serves both the listing and the copies, so the two name the same dumps.
    const QStringList dumps = recentDumps(options.dumpFolder);
    QString dumpList;
    for (const QString &dump : dumps) {
        const QFileInfo info(dump);
        dumpList += info.fileName() + QLatin1String("  ") + info.lastModified().toUTC().toString(Qt::ISODate) +
                    QLatin1String("  ") + QString::number(info.size()) + QLatin1String(" bytes\n");
    }
    add(QStringLiteral("crash-dumps.txt"), dumpList.isEmpty() ? QStringLiteral("(no crash dumps)\n") : dumpList);
    const QString check = DiagnosticFiles::lastConnectionCheck();
    add(QStringLiteral("connection-check.txt"),
        check.isEmpty() ? QStringLiteral("(no connection check yet)\n") : check);

    // Dump bytes are added without strike; a dump that cannot be opened is left out silently,
    // though it is still listed.
    if (options.includeDumps) {
        for (const QString &dump : dumps) {
            QFile file(dump);
            if (file.open(QIODevice::ReadOnly))
                entries.append({QLatin1String(DumpFolderInArchive) + QFileInfo(dump).fileName(), file.readAll(),
                                QFileInfo(dump).lastModified()});
        }
    }
    return entries;
}

// An empty archive, a failed open, a short write or a failed commit all return false and leave any
// existing file at path as it was; error, when given, receives QSaveFile's message.
bool save(const QString &path, const Options &options, QString *error)
{
    const QByteArray archive = TarArchive::build(files(options));
    QSaveFile file(path);
    if (archive.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace DiagnosticReport
