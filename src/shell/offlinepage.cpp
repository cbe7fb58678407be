/*
 * Covers a web view with a notice when a load of the service's address fails because the service
 * cannot be reached, and takes the notice away once it answers. A failed load in the view calls
 * loadFinished, which remembers the address and sends a probe request of its own; probeFinished
 * then either hides the page, reloads the address, or shows the reason and schedules another probe
 * through scheduleRetry. Three timers share the work: one waits out the pause before the next
 * probe, one counts that pause down on screen each second, and one gives up on a probe that hangs.
 * m_attempt grows with each scheduled retry and returns to 0 only after a load succeeds.
 */
#include "shell/offlinepage.h"

#include "network/networkerrors.h"
#include "network/onlinestate.h"
#include "shell/basewindow.h"
#include "shell/linkpolicy.h"
#include "shell/supermainmenu.h"
#include "shell/webview.h"

#include <QEvent>
#include <QLabel>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>

namespace {

// The pause before the first retry, which doubles for each later one up to LongestDelayMs.
constexpr int FirstDelayMs = 2000;
constexpr int LongestDelayMs = 60000;
// A probe with no answer after this long counts as a timeout.
constexpr int ProbeTimeoutMs = 15000;
// The key that the window's menu action for the network test is found under.
constexpr char NetworkTestKey[] = "Help/NetworkTest";
constexpr char PageObjectName[] = "offlinepage";
constexpr char PageStyle[] = "#offlinepage { background-color: #ffffff; }"
                             "#offlinepage QLabel#heading { font-size: 20px; color: #303030; }"
                             "#offlinepage QLabel { color: #606060; }";

} // namespace

// Only errors meaning the service could not be reached get words; the empty result for any other
// error makes probeFinished hide the page and leave the engine's page visible.
QString offlineErrorText(QNetworkReply::NetworkError error)
{
    // Kinds that share a cause share the words the user already knows.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return networkErrorText(error);
    // A failed network session is worded like a temporary network failure.
    case QNetworkReply::NetworkSessionFailedError:
        return networkErrorText(QNetworkReply::TemporaryNetworkFailureError);
    // A closed proxy connection is worded like a refused one.
    case QNetworkReply::ProxyConnectionClosedError:
        return networkErrorText(QNetworkReply::ProxyConnectionRefusedError);
    default:
        return QString();
    }
}

// Attempt 0 waits 2000 ms, 1 waits 4000, 2 waits 8000, 3 waits 16000, 4 waits 32000; attempt 5
// gives 64000, which is cut to 60000.
int reconnectDelayMs(int attempt)
{
    if (attempt <= 0)
        return FirstDelayMs;
    // Doubling from 2 s passes 60 s after five steps; stop shifting before overflow.
    const int steps = std::min(attempt, 6);
    return std::min(FirstDelayMs << steps, LongestDelayMs);
}

OfflinePage::OfflinePage(WebView *view) : QWidget(view), m_view(view)
{
    // The object name is what the style sheet's selectors match, and WA_StyledBackground lets its
    // background colour paint this plain widget.
    setObjectName(QLatin1String(PageObjectName));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setStyleSheet(QLatin1String(PageStyle));

    auto *heading = new QLabel(tr("Cannot connect to Kestrelhub"), this);
    heading->setObjectName(QStringLiteral("heading"));
    m_reason = new QLabel(this);
    m_addressLabel = new QLabel(this);
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_addressLabel->setTextFormat(Qt::PlainText);
    m_status = new QLabel(this);
    m_retry = new QPushButton(tr("Retry"), this);
    m_retry->setDefault(true);
    m_networkTest = new QPushButton(tr("Network Test"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_retry);
    buttons->addWidget(m_networkTest);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    for (QLabel *label : {heading, m_reason, m_addressLabel, m_status}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_retry, &QPushButton::clicked, this, &OfflinePage::retryNow);
    // The button triggers the action that the owner window's menu holds under NetworkTestKey;
    // without a window, a menu or that action, a click does nothing.
    connect(m_networkTest, &QPushButton::clicked, this, [this] {
        if (BaseWindow *window = m_view ? m_view->ownerWindow() : nullptr) {
            if (QAction *test =
                    window->superMainMenu() ? window->superMainMenu()->action(QLatin1String(NetworkTestKey)) : nullptr)
                test->trigger();
        }
    });

    m_retryTimer.setSingleShot(true);
    // When the pause ends, a new probe is sent.
    connect(&m_retryTimer, &QTimer::timeout, this, &OfflinePage::probe);
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, &OfflinePage::updateCountdown);
    m_probeTimeout.setSingleShot(true);
    // A hanging probe is ended as if it had timed out, so it is reported as a timeout error.
    connect(&m_probeTimeout, &QTimer::timeout, this, [this] {
        if (m_probe)
            probeFinished(m_probe, true);
    });

    connect(view, &QWebEngineView::loadFinished, this, &OfflinePage::loadFinished);
    // The engine names its error page after the address; the window keeps
    // saying what is wrong while this page covers it.
    connect(view, &QWebEngineView::titleChanged, this, [this](const QString &title) {
        // Deferred by a zero timer, so the title is set after the other receivers of the same
        // signal have handled it.
        if (isVisible() && title == m_address.toString())
            QTimer::singleShot(0, this, &OfflinePage::showWindowTitle);
    });

    // Watching the view's resizes keeps the page covering all of it.
    view->installEventFilter(this);
    hide();
}

OfflinePage *OfflinePage::of(QWidget *view)
{
    // Only a direct child of the view is found.
    return view ? view->findChild<OfflinePage *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString OfflinePage::errorText() const
{
    return m_reason->text();
}

void OfflinePage::loadFinished(bool ok)
{
    // The view is held through a guarded pointer and may already be gone.
    if (!m_view)
        return;
    if (ok) {
        m_attempt = 0;
        m_reloading = false;
        hideOffline();
        return;
    }
    // The address the page asked for is preferred; the view's current address is used only when
    // that one is not valid.
    const QUrl requested = m_view->page()->requestedUrl();
    const QUrl address = requested.isValid() ? requested : m_view->url();
    // Failures on other sites are left to the engine's own error page.
    if (!LinkPolicy::isServiceOrigin(address)) {
        hideOffline();
        return;
    }
    // The engine does not say why a load failed; asking the service ourselves
    // does, and also tells a stopped or replaced load from a lost service.
    m_address = address;
    probe();
}

void OfflinePage::probe()
{
    // A new probe replaces any pending retry and any probe still running.
    m_retryTimer.stop();
    if (m_probe) {
        // Disconnecting before the abort keeps the old reply's finished signal from reaching
        // probeFinished.
        m_probe->disconnect(this);
        m_probe->abort();
        m_probe->deleteLater();
    }
    if (!m_address.isValid())
        return;
    QNetworkRequest request(m_address);
    // The probe always goes to the network, so a cached copy cannot look like an answer, and the
    // cookies it gets are not stored.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Made on first need: most views never lose the service.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_network->get(request);
    m_probe = reply;
    m_probeTimeout.start(ProbeTimeoutMs);
    if (isVisible())
        m_status->setText(tr("Connecting…"));
    // The headers are enough to know the service answers.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        // The status code exists only once the server has sent its headers, so this signal ends
        // the probe early without waiting for the body.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            probeFinished(reply, false);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { probeFinished(reply, false); });
}

void OfflinePage::probeFinished(QNetworkReply *reply, bool timedOut)
{
    // A reply that is no longer the current probe, such as one replaced by a newer probe, is
    // ignored.
    if (reply != m_probe)
        return;
    m_probeTimeout.stop();
    m_probe = nullptr;
    reply->disconnect(this);
    // Any HTTP status, even an error status, means the service answered.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QNetworkReply::NetworkError error = timedOut ? QNetworkReply::TimeoutError : reply->error();
    // A reply ended by its headers is still running, and it is aborted so the body is not
    // downloaded.
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();

    const bool reloaded = m_reloading;
    m_reloading = false;
    if (answered) {
        // Back: load where the user was. A load that fails again although
        // the service answers is not ours to explain; the engine's page is.
        if (isVisible() && m_view && !reloaded) {
            m_reloading = true;
            m_status->setText(tr("Connecting…"));
            m_view->load(m_address);
        } else {
            hideOffline();
        }
        return;
    }
    const QString reason = offlineErrorText(error);
    if (reason.isEmpty()) {
        hideOffline();
        return;
    }
    showOffline(reason);
    // Each failed probe while the service is unreachable schedules the next with a longer pause.
    scheduleRetry();
}

void OfflinePage::retryNow()
{
    // Nothing is probed until a failed load has set an address.
    if (!m_address.isValid())
        return;
    probe();
}

void OfflinePage::networkOnlineChanged(bool online)
{
    // A return of the network counts only while the notice is shown.
    if (online && isVisible())
        retryNow();
}

void OfflinePage::showOffline(const QString &reason)
{
    m_reason->setText(reason);
    m_addressLabel->setText(m_address.toDisplayString());
    BaseWindow *window = m_view ? m_view->ownerWindow() : nullptr;
    SuperMainMenu *menu = window ? window->superMainMenu() : nullptr;
    // The network test button is shown only when the window's menu has the action it would
    // trigger.
    m_networkTest->setVisible(menu && menu->action(QLatin1String(NetworkTestKey)));
    // The network is watched once per page, from the first time it is shown.
    if (!m_watchingNetwork) {
        m_watchingNetwork = true;
        watchNetwork();
    }
    const bool wasVisible = isVisible();
    // The page is placed over the view before it shows, and raised so it sits above the view's
    // content.
    place();
    show();
    raise();
    showWindowTitle();
    // shownChanged fires only when the page goes from hidden to shown, not when a visible page
    // gets a new reason.
    if (!wasVisible)
        emit shownChanged(true);
}

void OfflinePage::watchNetwork()
{
    watchOnlineState(this, [this](bool online) { networkOnlineChanged(online); });
}

void OfflinePage::hideOffline()
{
    // The timers stop even when the page is already hidden, so no retry runs after it.
    m_retryTimer.stop();
    m_countdownTimer.stop();
    if (!isVisible())
        return;
    hide();
    emit shownChanged(false);
}

void OfflinePage::scheduleRetry()
{
    // The delay uses the count before it grows: the first failure waits 2 s, the second 4 s.
    m_retryTimer.start(reconnectDelayMs(m_attempt));
    ++m_attempt;
    m_countdownTimer.start();
    // Called at once so the countdown shows without waiting a second for the first tick.
    updateCountdown();
}

void OfflinePage::updateCountdown()
{
    // The countdown ends by itself once the retry timer has fired or stopped.
    if (!m_retryTimer.isActive()) {
        m_countdownTimer.stop();
        return;
    }
    // Rounds up, so 1500 ms left shows as 2 s and 1 ms left as 1 s.
    const int seconds = (m_retryTimer.remainingTime() + 999) / 1000;
    m_status->setText(tr("Trying again in %n s", nullptr, seconds));
}

void OfflinePage::showWindowTitle()
{
    if (!isVisible() || !m_view)
        return;
    BaseWindow *window = m_view->ownerWindow();
    // Only the window's current view changes the title, so a failing background tab leaves it as
    // it is.
    if (window && window->currentWebView() == m_view)
        window->setWindowTitle(tr("Cannot connect to Kestrelhub"));
}

void OfflinePage::place()
{
    if (m_view)
        setGeometry(m_view->rect());
}

bool OfflinePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        place();
    // Events are passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}
