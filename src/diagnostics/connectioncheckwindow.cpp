/*
 * A top-level window that runs a ConnectionChecker and mirrors its results. The constructor builds
 * one pair of grid rows per step. The checker's stepStarted and stepFinished signals both call
 * showStep, which redraws that row from results(). The finished signal calls showFinished, which
 * writes the summary, re-enables Run Again and saves the report text through DiagnosticFiles.
 * showFor reuses one window held in a function-local QPointer, and pagesTarget derives the target
 * from the application proxy and the stored proxy setting.
 */
#include "diagnostics/connectioncheckwindow.h"

#include "diagnostics/diagnosticfiles.h"
#include "settings/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ConnectionCheck;

namespace {

// The href the help label's link carries; because helpSiteRequested takes no argument, activating
// the link emits it whatever the href is.
constexpr char HelpLink[] = "help";

// Turns an outcome into a coloured HTML glyph for the rich-text mark label; Pending yields an
// empty string, so steps not yet reached show no mark.
QString markFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Passed:
        return QStringLiteral("<span style='color:#1a7f37'>&#10004;</span>");
    case Outcome::Failed:
        return QStringLiteral("<span style='color:#cf222e'>&#10008;</span>");
    case Outcome::Skipped:
        return QStringLiteral("<span style='color:#8c959f'>&#8211;</span>");
    case Outcome::Running:
        return QStringLiteral("<span style='color:#0969da'>&#8230;</span>");
    case Outcome::Pending:
        break;
    }
    return QString();
}

// A function-local static, so it exists before first use. The QPointer clears itself when the
// window, which deletes itself on close, is destroyed, and showFor then makes a new one.
QPointer<ConnectionCheckWindow> &openWindow()
{
    static QPointer<ConnectionCheckWindow> window;
    return window;
}

} // namespace

ConnectionCheckWindow::ConnectionCheckWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Closing therefore destroys the window together with its child checker, which is what ends a
    // running check and nulls openWindow's pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Network Test"));
    m_checker = new ConnectionChecker(this);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    // Plain text, so whatever the checker reports is shown literally, never as markup.
    m_summary->setTextFormat(Qt::PlainText);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    auto *steps = new QWidget;
    auto *grid = new QGridLayout(steps);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(4);
    // Each step takes two grid rows: row 2*i holds mark, title and time, and row 2*i+1 holds the
    // details spanning columns 1 and 2. For example, step 3 uses rows 6 and 7. Column 1 stretches,
    // so title and details take the spare width.
    for (int i = 0; i < StepCount; ++i) {
        Row row;
        row.mark = new QLabel(steps);
        row.mark->setTextFormat(Qt::RichText);
        // Room for two "M" widths keeps the column from jumping when a glyph appears.
        row.mark->setMinimumWidth(row.mark->fontMetrics().horizontalAdvance(QStringLiteral("MM")));
        row.title = new QLabel(ConnectionChecker::stepTitle(AllSteps[i]), steps);
        row.title->setFont(bold);
        row.time = new QLabel(steps);
        row.time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.details = new QLabel(steps);
        // The name carries the step index, e.g. "details2", so a given step's details can be found
        // by object name.
        row.details->setObjectName(QStringLiteral("details%1").arg(i));
        row.details->setWordWrap(true);
        row.details->setTextFormat(Qt::PlainText);
        row.details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(row.mark, 2 * i, 0);
        grid->addWidget(row.title, 2 * i, 1);
        grid->addWidget(row.time, 2 * i, 2);
        grid->addWidget(row.details, 2 * i + 1, 1, 1, 2);
        m_rows.append(row);
    }
    // The empty row after the last step (row 14 for seven steps) absorbs the slack, keeping the
    // step rows packed at the top.
    grid->setRowStretch(2 * StepCount, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(steps);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    // The text is HTML-escaped because the label treats it as rich text, and a translation could
    // contain markup characters.
    auto *help = new QLabel(
        QStringLiteral("<a href='%1'>%2</a>").arg(QLatin1String(HelpLink), tr("Open the help site").toHtmlEscaped()),
        this);
    help->setObjectName(QStringLiteral("helpLink"));
    connect(help, &QLabel::linkActivated, this, &ConnectionCheckWindow::helpSiteRequested);

    m_runAgain = new QPushButton(tr("Run Again"), this);
    m_copy = new QPushButton(tr("Copy Report"), this);
    auto *close = new QPushButton(tr("Close"), this);
    // Run Again reuses the checker's last target rather than reading the settings again.
    connect(m_runAgain, &QPushButton::clicked, this, [this] { start(m_checker->target()); });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_checker->reportText()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_runAgain);
    buttons->addWidget(m_copy);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // Both signals go to showStep, which redraws the row from the stored result whatever its
    // outcome.
    connect(m_checker, &ConnectionChecker::stepStarted, this, &ConnectionCheckWindow::showStep);
    connect(m_checker, &ConnectionChecker::stepFinished, this, &ConnectionCheckWindow::showStep);
    connect(m_checker, &ConnectionChecker::finished, this, &ConnectionCheckWindow::showFinished);
    resize(640, 560);
}

// When the open window is already checking, nothing restarts and the given target is ignored;
// otherwise a new check starts, replacing any finished result shown.
ConnectionCheckWindow *ConnectionCheckWindow::showFor(const Target &target)
{
    QPointer<ConnectionCheckWindow> &window = openWindow();
    if (!window)
        window = new ConnectionCheckWindow;
    window->show();
    window->raise();
    window->activateWindow();
    if (!window->checker()->isRunning())
        window->start(target);
    return window;
}

Target ConnectionCheckWindow::pagesTarget()
{
    // The pages use the proxy applied at start-up; a manual one is in force as
    // the application proxy, with the password read then.
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    std::optional<QNetworkProxy> proxy;
    // Only an HTTP or SOCKS5 application proxy counts as the manual one. Failing that, the stored
    // setting chooses between the system proxy (DefaultProxy) and none (nullopt), and targetFor
    // turns these into a ProxyMode.
    if (applied.type() == QNetworkProxy::HttpProxy || applied.type() == QNetworkProxy::Socks5Proxy)
        proxy = applied;
    else if (readInt(Keys::UseProxyType) == int(ProxyUse::System))
        proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    return targetFor(QUrl(homePageUrl()), proxy);
}

void ConnectionCheckWindow::start(const Target &target)
{
    // Disabled until showFinished re-enables it, so a second run cannot be started over the
    // current one from the button.
    m_runAgain->setEnabled(false);
    m_summary->setText(
        tr("Checking the connection to %1…")
            .arg(target.address
                     .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemovePath)
                     .toString()));
    m_checker->start(target);
}

QString ConnectionCheckWindow::summaryText() const
{
    return m_summary->text();
}

// Reads back the labels as displayed, not the result: the title, the time line and the details
// joined with newlines.
QString ConnectionCheckWindow::stepText(int index) const
{
    const Row &row = m_rows.at(index);
    return row.title->text() + QLatin1Char('\n') + row.time->text() + QLatin1Char('\n') + row.details->text();
}

void ConnectionCheckWindow::showStep(int index)
{
    // results() and m_rows share the step index, so index must lie within StepCount.
    const StepResult &result = m_checker->results().at(index);
    const Row &row = m_rows.at(index);
    row.mark->setText(markFor(result.outcome));
    row.mark->setToolTip(ConnectionChecker::outcomeText(result.outcome));
    row.mark->setAccessibleName(ConnectionChecker::outcomeText(result.outcome));
    // The limit in seconds with up to three significant digits: 15000 ms gives "limit 15 s" and
    // 2500 ms gives "limit 2.5 s".
    const QString limit = tr("limit %1 s").arg(ConnectionChecker::timeLimitMs(result.step) / 1000.0, 0, 'g', 3);
    const QString outcome = ConnectionChecker::outcomeText(result.outcome);
    // While elapsedMs is still -1, only the outcome and the limit show. Once the step is timed,
    // the line reads e.g. "<outcome> in 120 ms (limit 15 s)".
    row.time->setText(result.elapsedMs < 0 ? tr("%1 (%2)").arg(outcome, limit)
                                           : tr("%1 in %2 ms (%3)").arg(outcome).arg(result.elapsedMs).arg(limit));
    QStringList details;
    if (!result.finding.isEmpty())
        details << result.finding;
    // Each certificate of the TLS chain gets a numbered line, the server's own as 1, with its
    // expiry as a short date in local time.
    for (int i = 0; i < result.chain.size(); ++i) {
        const Certificate &certificate = result.chain.at(i);
        details << tr("Certificate %1: %2, issued by %3, valid until %4")
                       .arg(i + 1)
                       .arg(certificate.subject, certificate.issuer,
                            QLocale().toString(certificate.expiry.toLocalTime().date(), QLocale::ShortFormat));
    }
    if (!result.advice.isEmpty())
        details << tr("What to do: %1").arg(result.advice);
    row.details->setText(details.join(QLatin1Char('\n')));
}

void ConnectionCheckWindow::showFinished()
{
    m_runAgain->setEnabled(true);
    // The summary names the first failed step with its finding; with no failed step it states that
    // every step passed, with the total time. The report is then saved after every finished run,
    // replacing the previous one, and a failed save is ignored.
    if (const std::optional<StepResult> failure = m_checker->firstFailure())
        m_summary->setText(
            tr("The check stopped at \"%1\": %2").arg(ConnectionChecker::stepTitle(failure->step), failure->finding));
    else
        m_summary->setText(tr("Every step passed in %1 ms.").arg(m_checker->totalElapsedMs()));
    // Kept for the diagnostic report; the report holds no secrets.
    DiagnosticFiles::saveLastConnectionCheck(m_checker->reportText());
}
