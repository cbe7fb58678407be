/*
 * Builds the dialog that explains what the diagnostic report holds, lets the user add crash dumps
 * (with a warning shown only while that box is checked) and saves the archive. Clicking Save opens
 * a file dialog, then saveTo gathers a fresh Options from the running process through options()
 * and hands it to DiagnosticReport::save. options() also collects the proxy passwords, the stored
 * passphrase and the service's session cookie values as secrets for the report to strike out. The
 * dialog closes with accept only after a save succeeds; Cancel rejects it.
 */
#include "diagnostics/diagnosticreportdialog.h"
#include "shell/webprofile.h"

#include "app/diagnosticlog.h"
#include "app/messagebox.h"
#include "crash/crashhandler.h"
#include "diagnostics/safemode.h"
#include "settings/endpoints.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineProfile>

namespace {

// The attributes are tested in a fixed order, so if more than one is set the first match names the
// mode; with none set the toolkit made the choice.
QString renderingMode()
{
    if (QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL))
        return QStringLiteral("software rasteriser");
    if (QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL))
        return QStringLiteral("desktop OpenGL");
    if (QCoreApplication::testAttribute(Qt::AA_UseOpenGLES))
        return QStringLiteral("OpenGL ES (ANGLE)");
    return QStringLiteral("chosen by the toolkit");
}

} // namespace

// The cookie jar is held in a QPointer, so if it is destroyed first, options() sees null and
// simply adds no cookie values.
DiagnosticReportDialog::DiagnosticReportDialog(QNetworkCookieJar *sessionCookies, QWidget *parent)
    : QDialog(parent), m_sessionCookies(sessionCookies)
{
    setWindowTitle(tr("Save Diagnostic Report"));
    auto *intro = new QLabel(
        tr("The report is one file for whoever helps you with Kestrelhub. It holds the versions of Kestrelhub, Qt, "
           "the web engine and the system, the desktop and session type, the rendering mode and graphics cards, "
           "the latest diagnostic messages, the settings without passwords, the passphrase or user names, the "
           "names and times of recent crash dumps, and the last network test."),
        this);
    intro->setWordWrap(true);
    auto *local = new QLabel(tr("It is saved on this computer and never sent anywhere."), this);
    local->setWordWrap(true);
    m_includeDumps = new QCheckBox(tr("Include crash dumps"), this);
    m_dumpWarning = new QLabel(tr("Crash dumps may hold parts of the pages you had open, such as messages and "
                                  "passwords. Share a report with dumps only with people you trust."),
                               this);
    m_dumpWarning->setWordWrap(true);
    m_dumpWarning->setStyleSheet(QStringLiteral("color: #9a3412;"));
    m_dumpWarning->setVisible(false);
    // The warning follows the box; adjustSize grows or shrinks the dialog by the warning's wrapped
    // height each time it is toggled.
    connect(m_includeDumps, &QCheckBox::toggled, this, [this](bool checked) {
        m_dumpWarning->setVisible(checked);
        adjustSize();
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Save is wired to chooseFileAndSave and the box's accepted signal is left unconnected, so a
    // cancelled file dialog or a failed write leaves this dialog open.
    QPushButton *save = buttons->addButton(tr("Save…"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &DiagnosticReportDialog::chooseFileAndSave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(local);
    layout->addWidget(m_includeDumps);
    layout->addWidget(m_dumpWarning);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(560);
    // Wrapped texts get their full height only from the window's own sizing.
    adjustSize();
}

// Sizes the dialog again once it is shown, since word-wrapped labels only reach their full height
// through the window's own sizing.
void DiagnosticReportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    adjustSize();
}

// isVisibleTo(this) follows the label's own visibility relative to the dialog, so it reflects the
// check box even while the dialog itself is hidden.
bool DiagnosticReportDialog::dumpWarningShown() const
{
    return m_dumpWarning->isVisibleTo(this);
}

// Falls back to the home folder when no Documents location is known; the name carries the time to
// the second, so two saves within one second are offered the same name.
QString DiagnosticReportDialog::suggestedPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() ? QDir::homePath() : folder)
        .filePath(QStringLiteral("kestrelhub-diagnostics-%1.tar")
                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

DiagnosticReport::Options DiagnosticReportDialog::options() const
{
    DiagnosticReport::Options options;
    options.includeDumps = m_includeDumps->isChecked();
    const QString dumps = CrashHandler::instance().dumpDirectory();
    // With no dump directory from the crash handler, the temp folder is searched instead.
    options.dumpFolder = dumps.isEmpty() ? QDir::tempPath() : dumps;
    options.engineVersion =
        DiagnosticReport::chromiumVersionFromUserAgent(WebProfile::instance()->httpUserAgent());
    options.platformName = QGuiApplication::platformName();
    options.renderingMode = renderingMode();
    options.logText = DiagnosticLog::recentText();
    // Both the live application proxy password and the stored one are listed, since the two may
    // differ.
    options.secrets << QNetworkProxy::applicationProxy().password() << readSetting(Keys::ProxyPassword).toString()
                    << readSetting(Keys::PasswordStorePassphrase).toString();
    if (m_sessionCookies) {
        // Only cookies the jar would send to the service URL are collected; their raw bytes are
        // read as UTF-8 so they can be matched against report text.
        for (const QNetworkCookie &cookie : m_sessionCookies->cookiesForUrl(QUrl(Endpoints::serviceUrl())))
            options.secrets << QString::fromUtf8(cookie.value());
    }
    return options;
}

bool DiagnosticReportDialog::saveTo(const QString &path)
{
    QString error;
    // options() is built at the moment of saving, so the check box state and the log text are
    // current.
    if (!DiagnosticReport::save(path, options(), &error)) {
        MessageBox::warning(this, tr("Save Diagnostic Report"),
                            tr("The report could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    MessageBox::information(
        this, tr("Save Diagnostic Report"),
        tr("The report was saved to %1. Nothing was sent anywhere.").arg(QDir::toNativeSeparators(path)));
    return true;
}

void DiagnosticReportDialog::chooseFileAndSave()
{
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save Diagnostic Report"), suggestedPath(), tr("Tar archives (*.tar)"));
    // An empty path means the file dialog was cancelled; this dialog stays open.
    if (path.isEmpty())
        return;
    if (saveTo(path))
        accept();
}
