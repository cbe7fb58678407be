/*
 * Builds the window that offers a newer release, with a version line, the release notes and three
 * buttons. The buttons only re-emit their clicks as signals, which AppcastUpdater connects to its
 * slots. The version text is a template filled in two stages: the product name in the constructor,
 * then the new and running versions in UpdateWindowWithCurrentProposedUpdate.
 */
#include "update/appcastupdatewindow.h"

#include "update/availableupdate.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr int WindowWidth = 438;
constexpr int WindowHeight = 307;
constexpr char FontFamily[] = "Microsoft YaHei UI";
constexpr char ProductName[] = "Kestrelhub";
constexpr char ButtonStyle[] = "QPushButton { background: #F8F8F8; border: 1px solid #C5C5C5; min-height: 22px; }"
                               "QPushButton:pressed { background: #F8F8F8; }"
                               "QPushButton:hover:!pressed { background: white; }";

} // namespace

AppcastUpdateWindow::AppcastUpdateWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppcastUpdateWindow"));
    // Closing deletes the window. AppcastUpdater relies on this when it closes the window and
    // forgets its pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(WindowWidth, WindowHeight);
    QFont windowFont = font();
    windowFont.setFamily(QLatin1String(FontFamily));
    setFont(windowFont);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setWindowTitle(tr("Kestrelhub-Software Update"));

    // arg() fills only %1 here. %2 and %3 stay in the template for
    // UpdateWindowWithCurrentProposedUpdate.
    m_versionTemplate = tr("<html><head/><body><p><span style=\" font-size:10pt;\">A new version of %1(%2) is "
                           "available ! you have %3. Would you like to download it now?</span></p></body></html>")
                            .arg(QLatin1String(ProductName));
    m_newVersionLabel = new QLabel(this);
    m_newVersionLabel->setObjectName(QStringLiteral("newVersionIsAvailableLabel"));
    m_newVersionLabel->setWordWrap(true);
    QFont labelFont = m_newVersionLabel->font();
    labelFont.setPointSize(10);
    labelFont.setWeight(QFont::Normal);
    m_newVersionLabel->setFont(labelFont);

    auto *notesBox = new QGroupBox(tr("Release Notes:"), this);
    m_releaseNotes = new QLabel(notesBox);
    m_releaseNotes->setObjectName(QStringLiteral("ReleaseNote"));
    m_releaseNotes->setWordWrap(true);
    // With AutoText, notes that Qt detects as rich text are shown as HTML, so the <br/> tags from
    // releaseNotesText become line breaks.
    m_releaseNotes->setTextFormat(Qt::AutoText);
    m_releaseNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *notesLayout = new QVBoxLayout(notesBox);
    notesLayout->addWidget(m_releaseNotes);

    m_skipButton = new QPushButton(tr("Skip This Version"), this);
    m_skipButton->setObjectName(QStringLiteral("skipThisVersionButton"));
    m_skipButton->setMinimumWidth(36);
    m_remindButton = new QPushButton(tr("Remind Me Later"), this);
    m_remindButton->setObjectName(QStringLiteral("remindMeLaterButton"));
    m_remindButton->setMinimumWidth(90);
    m_installButton = new QPushButton(tr("OK"), this);
    m_installButton->setObjectName(QStringLiteral("installUpdateButton"));
    m_installButton->setMinimumWidth(90);
    // Enter presses OK.
    m_installButton->setDefault(true);
    for (QPushButton *button : {m_skipButton, m_remindButton, m_installButton})
        button->setStyleSheet(QLatin1String(ButtonStyle));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_skipButton);
    buttons->addStretch();
    buttons->addWidget(m_remindButton);
    buttons->addWidget(m_installButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_newVersionLabel);
    // The stretch factor gives the release notes all spare height.
    layout->addWidget(notesBox, 1);
    layout->addLayout(buttons);

    connect(m_skipButton, &QPushButton::clicked, this, &AppcastUpdateWindow::skipRequested);
    connect(m_remindButton, &QPushButton::clicked, this, &AppcastUpdateWindow::remindRequested);
    connect(m_installButton, &QPushButton::clicked, this, &AppcastUpdateWindow::installRequested);
}

// Replaces every two-character LineBreakMarker with a <br/> tag. For example, a feed text
// Fixes\nMore, with a literal backslash and n, becomes Fixes<br/>More.
QString AppcastUpdateWindow::releaseNotesText(const QString &notes)
{
    QString text = notes;
    return text.replace(QLatin1String(LineBreakMarker), QLatin1String("<br/>"));
}

void AppcastUpdateWindow::UpdateWindowWithCurrentProposedUpdate(const AvailableUpdate &update)
{
    // Fills the two remaining placeholders: new version "2.0" and running version "1.5" give
    // "...(2.0) is available ! you have 1.5. ...".
    m_newVersionLabel->setText(
        m_versionTemplate.arg(update.getEnclosureVersion(), QCoreApplication::applicationVersion()));
    m_releaseNotes->setText(releaseNotesText(update.getReleaseNotes()));
}

// Hiding the two buttons leaves only OK.
void AppcastUpdateWindow::hideSkipAndRemindButtons()
{
    m_skipButton->hide();
    m_remindButton->hide();
}
