/*
 * Builds the window the crash reporter shows: a warning icon, a heading and a details text saying
 * where the dump was kept, above four buttons. Restart and Safe Mode both go through
 * restartClient, which starts the client program detached (with SafeMode::Option for Safe Mode),
 * emits clientRestarted and accepts the dialog. Show hands the dump path to showFileInFolder. If a
 * restart fails, the details label is reused to report it.
 */
#include "crash/reporter/crashreporterdialog.h"

#include "diagnostics/safemode.h"
#include "downloads/showinfolder.h"

#include <QDialogButtonBox>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CrashReporterDialog::CrashReporterDialog(const QString &dumpPath, const QString &clientProgram, QWidget *parent)
    : QDialog(parent), m_dumpPath(dumpPath), m_clientProgram(clientProgram)
{
    setWindowTitle(tr("Kestrelhub Crash Reporter"));
    // A path that names a folder or nothing counts as no dump, which also leaves the Show button
    // disabled.
    m_hasDump = !dumpPath.isEmpty() && QFileInfo(dumpPath).isFile();

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto *heading = new QLabel(tr("Kestrelhub closed unexpectedly."), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_details = new QLabel(this);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (m_hasDump) {
        m_details->setText(
            tr("A crash report was saved on this computer:\n%1\n\nIt stays there and is not sent anywhere. It may "
               "contain parts of the pages you had open, such as messages or passwords, so share it only with "
               "people you trust.")
                .arg(QDir::toNativeSeparators(dumpPath)));
    } else {
        m_details->setText(tr("No crash report could be saved."));
    }

    auto *buttons = new QDialogButtonBox(this);
    m_restart = buttons->addButton(tr("&Restart Kestrelhub"), QDialogButtonBox::AcceptRole);
    // For a client that crashes again at every start.
    m_safeMode = buttons->addButton(tr("Restart in Safe Mode"), QDialogButtonBox::AcceptRole);
    m_show = buttons->addButton(tr("&Show Report in Folder"), QDialogButtonBox::ActionRole);
    // Close emits the box's rejected signal, which ends the dialog through reject.
    buttons->addButton(QDialogButtonBox::Close);
    m_show->setEnabled(m_hasDump);
    m_restart->setDefault(true);
    // Both restart buttons have AcceptRole, but the box's accepted signal is not connected, so the
    // dialog closes only once restartClient has started the client.
    connect(m_restart, &QPushButton::clicked, this, [this] { restartClient({}); });
    connect(m_safeMode, &QPushButton::clicked, this, [this] { restartClient({QLatin1String(SafeMode::Option)}); });
    connect(m_show, &QPushButton::clicked, this, &CrashReporterDialog::showDump);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *text = new QVBoxLayout;
    text->addWidget(heading);
    text->addWidget(m_details);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Buttons shrink below their texts unless the window is wide enough for them.
    setMinimumWidth(std::max(480, buttons->sizeHint().width() + layout->contentsMargins().left() +
                                      layout->contentsMargins().right()));
    // Wrapped texts get their full height only from the window's own sizing.
    adjustSize();
}

void CrashReporterDialog::restartClient(const QStringList &arguments)
{
    qint64 pid = 0;
    // On failure the dialog stays open with this message in place of the details, so the user can
    // still try Safe Mode, show the report or close.
    if (!QProcess::startDetached(m_clientProgram, arguments, QString(), &pid)) {
        m_details->setText(tr("Kestrelhub could not be started again."));
        return;
    }
    // clientRestarted is emitted before accept closes the dialog.
    emit clientRestarted(pid);
    accept();
}

void CrashReporterDialog::showDump()
{
    showFileInFolder(m_dumpPath, this);
}
