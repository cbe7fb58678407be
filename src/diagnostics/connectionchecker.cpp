/*
 * Checks step by step whether the client can reach its service: the proxy, name resolution, a TCP
 * connection, proxy credentials, TLS, an HTTP request and a WebSocket upgrade. start() resets one
 * result per step and calls runStep. runStep gives each step a fresh context QObject that parents
 * that step's sockets and replies, and starts a single-shot timer. Every callback and the timeout
 * end the step through finishStep, which accepts only the current context, deletes it later and
 * queues the next step on the event loop. After the first failure, the remaining steps are marked
 * skipped. Earlier steps set m_effectiveProxy and m_addresses, which later steps use, so the step
 * order matters. reportText turns the results into the plain-text report.
 */
#include "diagnostics/connectionchecker.h"

#include "diagnostics/websockethandshake.h"
#include "network/networkerrors.h"
#include "settings/buildconfig.h"
#include "settings/endpoints.h"

#include <QAuthenticator>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

using namespace ConnectionCheck;

namespace {

// Per-step limits in milliseconds, used by the timer and printed in the report through seconds(),
// e.g. 5000 as "5".
constexpr int ProxyLimitMs = 1000;
constexpr int NameLimitMs = 5000;
constexpr int ConnectionLimitMs = 5000;
constexpr int ProxyAuthenticationLimitMs = 10000;
constexpr int TlsLimitMs = 10000;
constexpr int HttpLimitMs = 10000;
constexpr int WebSocketLimitMs = 5000;

// Every type other than SOCKS5 is labelled HTTP.
QString proxyKind(QNetworkProxy::ProxyType type)
{
    return type == QNetworkProxy::Socks5Proxy ? QStringLiteral("SOCKS5") : QStringLiteral("HTTP");
}

// Errors meaning the chain does not lead to a root this system trusts. handshakeTls gives advice
// for these ahead of date or name advice.
bool isUnknownAuthority(QSslError::SslError error)
{
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

// Any other protocol falls back to the plain label "TLS".
QString protocolName(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_2:
        return QStringLiteral("TLS 1.2");
    case QSsl::TlsV1_3:
        return QStringLiteral("TLS 1.3");
    default:
        return QStringLiteral("TLS");
    }
}

// Keeps only the subject, issuer and expiry of each certificate, in chain order, for the report.
QVector<Certificate> describeChain(const QList<QSslCertificate> &chain)
{
    QVector<Certificate> described;
    for (const QSslCertificate &certificate : chain)
        described.append({certificate.subjectDisplayName(), certificate.issuerDisplayName(), certificate.expiryDate()});
    return described;
}

QString seconds(int ms)
{
    // Three significant digits with 'g': 5000 gives "5", 10000 gives "10" and 1500 gives "1.5".
    return QString::number(ms / 1000.0, 'g', 3);
}

bool isProxyError(QNetworkReply::NetworkError error)
{
    // Relies on Qt's NetworkError numbering, which places every proxy error in one range from
    // ProxyConnectionRefusedError to UnknownProxyError.
    return error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
}

} // namespace

namespace ConnectionCheck {

QUrl webSocketAddressFor(const QUrl &address)
{
    QUrl socket;
    // Only https maps to wss; http or any other scheme maps to ws.
    socket.setScheme(address.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    socket.setHost(address.host());
    // The port is copied as is: an unset port (-1) stays unset and falls back to the scheme's
    // default later.
    socket.setPort(address.port());
    socket.setPath(QLatin1String(Endpoints::WebSocketPath));
    return socket;
}

Target targetFor(const QUrl &address, const std::optional<QNetworkProxy> &proxy)
{
    Target target;
    target.address = address;
    target.webSocketAddress = webSocketAddressFor(address);
    // An absent proxy and NoProxy both mean a direct connection, and DefaultProxy means the system
    // settings. Any other type is the manual proxy, the only case that stores the proxy object.
    if (!proxy || proxy->type() == QNetworkProxy::NoProxy)
        target.proxyMode = ProxyMode::None;
    else if (proxy->type() == QNetworkProxy::DefaultProxy)
        target.proxyMode = ProxyMode::System;
    else {
        target.proxyMode = ProxyMode::Manual;
        target.proxy = *proxy;
    }
    return target;
}

} // namespace ConnectionCheck

ConnectionChecker::ConnectionChecker(QObject *parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    // The timeout ends whichever step is running; runStep restarts the timer with each step's
    // limit.
    connect(&m_timeout, &QTimer::timeout, this, &ConnectionChecker::timedOut);
}

ConnectionChecker::~ConnectionChecker()
{
    // Deletes a step still running at destruction, together with its sockets and replies. When no
    // step runs, the pointer is null and nothing is deleted.
    delete m_context.data();
}

int ConnectionChecker::timeLimitMs(Step step)
{
    switch (step) {
    case Step::Proxy:
        return ProxyLimitMs;
    case Step::NameResolution:
        return NameLimitMs;
    case Step::Connection:
        return ConnectionLimitMs;
    case Step::ProxyAuthentication:
        return ProxyAuthenticationLimitMs;
    case Step::Tls:
        return TlsLimitMs;
    case Step::HttpRequest:
        return HttpLimitMs;
    case Step::WebSocket:
        return WebSocketLimitMs;
    }
    // Reached only for a value outside the enum.
    return HttpLimitMs;
}

QString ConnectionChecker::stepTitle(Step step)
{
    switch (step) {
    case Step::Proxy:
        return tr("Proxy in use");
    case Step::NameResolution:
        return tr("Name resolution");
    case Step::Connection:
        return tr("Connection");
    case Step::ProxyAuthentication:
        return tr("Proxy authentication");
    case Step::Tls:
        return tr("Encryption (TLS)");
    case Step::HttpRequest:
        return tr("HTTP request");
    case Step::WebSocket:
        return tr("WebSocket");
    }
    return QString();
}

QString ConnectionChecker::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pending:
        return tr("waiting");
    case Outcome::Running:
        return tr("checking…");
    case Outcome::Passed:
        return tr("passed");
    case Outcome::Failed:
        return tr("failed");
    case Outcome::Skipped:
        return tr("skipped");
    }
    return QString();
}

QString ConnectionChecker::proxyDescription(const Target &target)
{
    // For a manual proxy the text reads e.g. "HTTP proxy host:8080, with a user name".
    switch (target.proxyMode) {
    case ProxyMode::None:
        return tr("No proxy");
    case ProxyMode::System:
        return tr("The system's proxy settings");
    case ProxyMode::Manual:
        break;
    }
    // The user name says whose account; the password never leaves the proxy object.
    const QString proxy =
        tr("%1 proxy %2:%3").arg(proxyKind(target.proxy.type()), target.proxy.hostName()).arg(target.proxy.port());
    return target.proxy.user().isEmpty() ? proxy : tr("%1, with a user name").arg(proxy);
}

void ConnectionChecker::start(const Target &target)
{
    // Deleting an earlier run's context ends its sockets before the new results replace the old
    // ones.
    delete m_context.data();
    m_timeout.stop();
    m_target = target;
    m_effectiveProxy = QNetworkProxy(QNetworkProxy::NoProxy);
    m_addresses.clear();
    m_results.clear();
    // One result per step, each starting as Pending.
    for (Step step : AllSteps) {
        StepResult result;
        result.step = step;
        m_results.append(result);
    }
    m_running = true;
    // The run counter lets a next-step call queued by an earlier run recognise that it is stale.
    ++m_run;
    m_startedAt = QDateTime::currentDateTimeUtc();
    m_total.start();
    runStep(0);
}

bool ConnectionChecker::allPassed() const
{
    // Returns false while running or before any start. A Skipped step counts as no failure, so a
    // run over http with TLS skipped can still pass.
    if (m_running || m_results.isEmpty())
        return false;
    for (const StepResult &result : m_results)
        if (result.outcome == Outcome::Failed || result.outcome == Outcome::Pending)
            return false;
    return true;
}

std::optional<StepResult> ConnectionChecker::firstFailure() const
{
    // The first failure in step order, which the report names as the failing step.
    for (const StepResult &result : m_results)
        if (result.outcome == Outcome::Failed)
            return result;
    return std::nullopt;
}

void ConnectionChecker::runStep(int index)
{
    // Past the last step: records the total time and sets m_current to -1, so a late timeout does
    // nothing, then emits finished.
    if (index >= m_results.size()) {
        m_totalMs = m_total.elapsed();
        m_running = false;
        m_current = -1;
        emit finished(allPassed());
        return;
    }
    m_current = index;
    StepResult &result = m_results[index];
    // Skipped steps get no context or timer and recurse at once, so all steps after a failure are
    // marked within one call.
    if (const std::optional<StepResult> failure = firstFailure()) {
        result.outcome = Outcome::Skipped;
        result.finding = tr("Not checked, because \"%1\" failed.").arg(stepTitle(failure->step));
        emit stepFinished(index);
        runStep(index + 1);
        return;
    }
    result.outcome = Outcome::Running;
    // Each step's objects are parented to this new context, and each callback compares its
    // captured context against m_context.
    m_context = new QObject(this);
    emit stepStarted(index);
    m_stepClock.start();
    // The timer starts before the step function runs because some steps finish synchronously
    // inside it; finishStep then stops the timer again.
    m_timeout.start(timeLimitMs(result.step));
    switch (result.step) {
    case Step::Proxy:
        checkProxy();
        break;
    case Step::NameResolution:
        resolveName();
        break;
    case Step::Connection:
        connectTcp();
        break;
    case Step::ProxyAuthentication:
        authenticateProxy();
        break;
    case Step::Tls:
        handshakeTls();
        break;
    case Step::HttpRequest:
        requestHttp();
        break;
    case Step::WebSocket:
        upgradeWebSocket();
        break;
    }
}

void ConnectionChecker::finishStep(QObject *context, Outcome outcome, const QString &finding, const QString &advice)
{
    // Only the running step's own context ends it: a late or repeated
    // signal of an earlier step (an abort that signals again) does nothing.
    if (!m_running || !context || context != m_context)
        return;
    m_timeout.stop();
    // Cleared at once, so a second signal of the same step fails the context check above.
    m_context = nullptr;
    // Its sockets and replies go with it, once their signal has returned.
    context->deleteLater();
    StepResult &result = m_results[m_current];
    result.outcome = outcome;
    result.elapsedMs = m_stepClock.elapsed();
    result.finding = finding;
    result.advice = advice;
    const int index = m_current;
    emit stepFinished(index);
    // The next step is queued rather than called, so the current signal handler returns first. The
    // lambda's checks skip the call if start() began a new run or the index moved in between.
    QTimer::singleShot(0, this, [this, index, run = m_run] {
        if (m_running && m_run == run && m_current == index)
            runStep(index + 1);
    });
}

void ConnectionChecker::timedOut()
{
    // Also covers a timer that fires after the run has finished.
    if (m_current < 0)
        return;
    const Step step = m_results[m_current].step;
    QString advice = tr("The network or the other side is very slow, or a firewall drops the connection without "
                        "a word. Try again; if it lasts, ask your network administrator.");
    if (step == Step::WebSocket)
        advice = tr("Pages load, but new messages and other live updates may arrive late. A proxy or firewall "
                    "that holds back WebSocket connections is the usual cause: ask your network administrator "
                    "to allow them.");
    // Passes m_context so finishStep accepts it, e.g. a TLS step that times out reads "No answer
    // within 10 s."
    finishStep(m_context, Outcome::Failed, tr("No answer within %1 s.").arg(seconds(timeLimitMs(step))), advice);
}

QString ConnectionChecker::hopHost() const
{
    // The first hop is the proxy when usesProxy() holds, otherwise the service itself.
    return usesProxy() ? m_effectiveProxy.hostName() : m_target.address.host();
}

quint16 ConnectionChecker::hopPort() const
{
    return usesProxy() ? m_effectiveProxy.port() : servicePort();
}

quint16 ConnectionChecker::servicePort() const
{
    const QUrl &address = m_target.address;
    // Without an explicit port, https gives 443 and anything else gives 80.
    return quint16(address.port(address.scheme() == QLatin1String("https") ? 443 : 80));
}

QString ConnectionChecker::serviceHostAndPort() const
{
    return m_target.address.host() + QLatin1Char(':') + QString::number(servicePort());
}

void ConnectionChecker::checkProxy()
{
    // Every branch finishes synchronously, and m_effectiveProxy is set only when a proxy is to be
    // used.
    QObject *context = m_context;
    const QString settingsAdvice =
        tr("Enter the proxy's host and port in Preferences > NetWork, or choose not to use a proxy there.");
    switch (m_target.proxyMode) {
    case ProxyMode::None:
        finishStep(context, Outcome::Passed, tr("No proxy: the client connects to the service directly."));
        return;
    case ProxyMode::System: {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(m_target.address));
        // Only the first proxy the system offers is used, and an empty list counts as a direct
        // connection.
        const QNetworkProxy proxy = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
        if (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy) {
            m_effectiveProxy = proxy;
            finishStep(context, Outcome::Passed,
                       tr("The system's proxy settings: %1 proxy %2:%3.")
                           .arg(proxyKind(proxy.type()), proxy.hostName())
                           .arg(proxy.port()));
        } else {
            // Any other type, such as NoProxy, passes as direct, and m_effectiveProxy keeps
            // start()'s NoProxy.
            finishStep(context, Outcome::Passed,
                       tr("The system's proxy settings name no proxy for the service: the client connects directly."));
        }
        return;
    }
    case ProxyMode::Manual:
        break;
    }
    // A blank or whitespace-only host is the only way this step can fail.
    if (m_target.proxy.hostName().trimmed().isEmpty()) {
        finishStep(context, Outcome::Failed, tr("The manual proxy has no host name."), settingsAdvice);
        return;
    }
    m_effectiveProxy = m_target.proxy;
    finishStep(context, Outcome::Passed, tr("Manual proxy: %1.").arg(proxyDescription(m_target)));
}

void ConnectionChecker::resolveName()
{
    QObject *context = m_context;
    const QString host = hopHost();
    QHostAddress literal;
    if (literal.setAddress(host)) {
        m_addresses = {literal};
        finishStep(context, Outcome::Passed, tr("%1 is an address; there is no name to look up.").arg(host));
        return;
    }
    // With the context as receiver, the result is dropped if the step has already ended and its
    // context is gone.
    QHostInfo::lookupHost(host, context, [this, context, host](const QHostInfo &info) {
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            const QString advice =
                usesProxy()
                    ? tr("Check the proxy's host name in Preferences > NetWork.")
                    : tr("Check that this computer is connected to a network. If other sites open in a browser, "
                         "the network's name server may not know the service: a company network may need its "
                         "proxy, set in Preferences > NetWork.");
            finishStep(context, Outcome::Failed, tr("The name \"%1\" could not be found.").arg(host), advice);
            return;
        }
        // All addresses are kept, but connectTcp tries only the first.
        m_addresses = info.addresses();
        QStringList addresses;
        for (const QHostAddress &address : qAsConst(m_addresses))
            addresses << address.toString();
        finishStep(context, Outcome::Passed, tr("%1 is at %2.").arg(host, addresses.join(QLatin1String(", "))));
    });
}

void ConnectionChecker::connectTcp()
{
    QObject *context = m_context;
    const QString target = hopHost() + QLatin1Char(':') + QString::number(hopPort());
    auto *socket = new QTcpSocket(context);
    // Straight to the first hop: the proxy, if any, is this hop.
    socket->setProxy(QNetworkProxy::NoProxy);
    // value(0) gives a null address when the list is empty.
    const QHostAddress address = m_addresses.value(0);
    connect(socket, &QTcpSocket::connected, context, [this, context, socket, target, address] {
        // Aborted right away: only whether the connection opens is measured.
        socket->abort();
        finishStep(context, Outcome::Passed, tr("Connected to %1 (%2).").arg(target, address.toString()));
    });
    connect(socket, &QAbstractSocket::errorOccurred, context,
            [this, context, socket, target](QAbstractSocket::SocketError error) {
                const QString advice =
                    usesProxy()
                        ? tr("Check the proxy's port in Preferences > NetWork and that the proxy is running.")
                        : tr("The service may be down, or a firewall blocks the port. Try again later, or ask your "
                             "network administrator.");
                // A refusal is reported apart because it means the host answered but nothing
                // listens on the port.
                if (error == QAbstractSocket::ConnectionRefusedError)
                    finishStep(context, Outcome::Failed,
                               tr("%1 refused the connection: nothing accepts connections on that port.").arg(target),
                               advice);
                else
                    finishStep(context, Outcome::Failed,
                               tr("Could not connect to %1: %2.").arg(target, socket->errorString()), advice);
            });
    socket->connectToHost(address, hopPort());
}

void ConnectionChecker::authenticateProxy()
{
    QObject *context = m_context;
    // Without a proxy the step is skipped, which does not count as a failure.
    if (!usesProxy()) {
        finishStep(context, Outcome::Skipped, tr("No proxy is used."));
        return;
    }
    const QString refusedFinding = tr("The proxy asks for a user name and password, and did not accept the stored "
                                      "ones (or none are stored).");
    const QString refusedAdvice = tr("Enter the proxy's user name and password in Preferences > NetWork; your "
                                     "network administrator knows them.");
    probeProxy(m_effectiveProxy, [=](QNetworkReply *reply, bool asked) {
        const QNetworkReply::NetworkError error = reply->error();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A proxy-authentication error or a credential request from the manager means the stored
        // credentials were missing or refused.
        if (error == QNetworkReply::ProxyAuthenticationRequiredError || asked) {
            finishStep(context, Outcome::Failed, refusedFinding, refusedAdvice);
        } else if (isProxyError(error)) {
            finishStep(context, Outcome::Failed,
                       tr("The proxy did not pass the connection on: %1.").arg(networkErrorText(error)),
                       tr("Check the proxy's address, port and kind (HTTP or SOCKS5) in Preferences > NetWork, or "
                          "ask your network administrator."));
        } else if (status == 401 && m_effectiveProxy.type() == QNetworkProxy::HttpProxy &&
                   !m_effectiveProxy.user().isEmpty()) {
            // Some proxies refuse a wrong password with the service's own
            // "401" rather than "407". Made-up credentials tell: the same
            // answer to them means ours were refused too.
            QNetworkProxy madeUp = m_effectiveProxy;
            madeUp.setUser(QStringLiteral("kestrelhub-check"));
            madeUp.setPassword(QString::fromLatin1(WebSocketHandshake::newKey()));
            // If the made-up pair draws the same 401, a proxy-authentication error or a credential
            // request, the proxy treats the stored credentials no differently, so they count as
            // refused; any other answer means the stored ones got through.
            probeProxy(madeUp, [=](QNetworkReply *other, bool otherAsked) {
                const bool refusedAlike = other->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401 ||
                                          otherAsked ||
                                          other->error() == QNetworkReply::ProxyAuthenticationRequiredError;
                if (refusedAlike)
                    finishStep(context, Outcome::Failed, refusedFinding, refusedAdvice);
                else
                    finishStep(context, Outcome::Passed, tr("The proxy lets the client through to the service."));
            });
        } else {
            // Every other outcome passes here, including 2xx, 3xx and non-proxy errors, which the
            // later steps judge.
            finishStep(context, Outcome::Passed, tr("The proxy lets the client through to the service."));
        }
    });
}

// Sends a HEAD request for the service address through the given proxy and calls done with the
// reply and whether credentials were requested.
void ConnectionChecker::probeProxy(const QNetworkProxy &proxy, std::function<void(QNetworkReply *, bool)> done)
{
    QObject *context = m_context;
    // A manager of its own: nothing it learns about credentials outlives the probe.
    auto *network = new QNetworkAccessManager(context);
    network->setProxy(proxy);
    auto asked = std::make_shared<bool>(false);
    // Asked means the given credentials were missing or refused; nothing is
    // filled in, so the request ends with the proxy's refusal.
    connect(network, &QNetworkAccessManager::proxyAuthenticationRequired, context,
            [asked](const QNetworkProxy &, QAuthenticator *) { *asked = true; });
    QNetworkRequest request(m_target.address);
    // Redirects and cookies are handled manually, so only the first answer through the proxy is
    // judged and no cookie is stored.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = network->head(request);
    // Only the proxy is in question here; the certificate is the next step's.
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &) { reply->ignoreSslErrors(); });
    // The reply belongs to the manager, which belongs to the context, so done runs before the
    // reply is deleted.
    connect(reply, &QNetworkReply::finished, context, [reply, asked, done] { done(reply, *asked); });
}

void ConnectionChecker::handshakeTls()
{
    QObject *context = m_context;
    // A non-https address is skipped, which does not count as a failure.
    if (m_target.address.scheme() != QLatin1String("https")) {
        finishStep(context, Outcome::Skipped,
                   tr("The service's address is not encrypted (http), so there is no certificate to check."));
        return;
    }
    auto *socket = new QSslSocket(context);
    // Goes through the same proxy as the later steps, which is NoProxy for a direct connection.
    socket->setProxy(m_effectiveProxy);
    // Shared by the handlers below and freed when the socket is destroyed with the context.
    auto *errors = new QList<QSslError>;
    connect(socket, &QObject::destroyed, [errors] { delete errors; });
    connect(socket, &QSslSocket::encrypted, context, [this, context, socket] {
        // Ignores signals that arrive after the step has ended.
        if (context != m_context)
            return;
        // The chain is recorded on the current result before finishing so that the report can list
        // it.
        m_results[m_current].chain = describeChain(socket->peerCertificateChain());
        const QString protocol = protocolName(socket->sessionProtocol());
        socket->abort();
        finishStep(context, Outcome::Passed, tr("%1; the certificate is trusted by this system.").arg(protocol));
    });
    connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            [this, context, socket, errors](const QList<QSslError> &list) {
                if (context != m_context)
                    return;
                *errors = list;
                m_results[m_current].chain = describeChain(socket->peerCertificateChain());
            });
    connect(socket, &QAbstractSocket::errorOccurred, context,
            [this, context, socket, errors](QAbstractSocket::SocketError) {
                // With no certificate errors stored, the failure lies below TLS, such as a reset
                // or a proxy refusal.
                if (errors->isEmpty()) {
                    finishStep(context, Outcome::Failed,
                               tr("The encrypted connection could not be set up: %1.").arg(socket->errorString()),
                               tr("A proxy or filter may interfere with encrypted connections; ask your network "
                                  "administrator."));
                    return;
                }
                QStringList texts;
                bool unknownAuthority = false;
                bool dates = false;
                bool name = false;
                // Every error is scanned, but the advice follows the first category found in the
                // order unknown authority, dates, name. E.g. a self-signed, expired certificate
                // gets the unknown-authority advice.
                for (const QSslError &error : qAsConst(*errors)) {
                    texts << error.errorString();
                    unknownAuthority = unknownAuthority || isUnknownAuthority(error.error());
                    dates = dates || error.error() == QSslError::CertificateExpired ||
                            error.error() == QSslError::CertificateNotYetValid;
                    name = name || error.error() == QSslError::HostNameMismatch;
                }
                // The same error reported for several certificates appears only once.
                texts.removeDuplicates();
                QString advice;
                if (unknownAuthority)
                    advice =
                        tr("The certificate was issued by an authority this computer does not know. The likely cause "
                           "is a company network that inspects encrypted connections, or a certificate authority "
                           "missing from the system: ask your network administrator for the company's root "
                           "certificate and install it in the system.");
                else if (dates)
                    advice = tr("Check that this computer's date and time are right. If they are, the service's "
                                "certificate is out of date and its administrator must renew it.");
                else if (name)
                    advice =
                        tr("The certificate belongs to another name. A network that redirects connections (a sign-in "
                           "page of a public network, or a filter) is the usual cause: sign in to the network in a "
                           "browser, or ask your network administrator.");
                else
                    advice = tr("Ask your network administrator; the details above help them.");
                finishStep(context, Outcome::Failed,
                           tr("The certificate is not trusted by this system: %1").arg(texts.join(QLatin1String("; "))),
                           advice);
            });
    // Connects by host name, so the certificate is checked against that name.
    socket->connectToHostEncrypted(m_target.address.host(), servicePort());
}

void ConnectionChecker::requestHttp()
{
    QObject *context = m_context;
    auto *network = new QNetworkAccessManager(context);
    network->setProxy(m_effectiveProxy);
    QNetworkRequest request(m_target.address);
    // The first answer is what is measured; a redirect to a sign-in page is an answer too.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // AlwaysNetwork keeps a cached page from standing in for the service's answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = network->get(request);
    auto judge = [this, context, reply] {
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A header change without a status yet waits for more. A finished reply that still has no
        // status fails with the network error.
        if (!statusAttribute.isValid()) {
            if (reply->isFinished()) {
                finishStep(context, Outcome::Failed, tr("No answer: %1.").arg(networkErrorText(reply->error())),
                           tr("Try again; if it lasts, ask your network administrator."));
            }
            return;
        }
        // E.g. 503 fails as a service error, 404 as a refusal, and 200 or 302 passes. When
        // finished follows metaDataChanged, the second judgement fails finishStep's context check.
        const int status = statusAttribute.toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QString answer = QString(QString::number(status) + QLatin1Char(' ') + reason).trimmed();
        // Ending the step deletes the reply, which ends the transfer.
        if (status >= 500)
            finishStep(context, Outcome::Failed, tr("The service answered with an error: %1.").arg(answer),
                       tr("The service, or a gateway in front of it, has a problem. Try again in a few minutes; if "
                          "it lasts, tell the service's administrator."));
        else if (status >= 400)
            finishStep(context, Outcome::Failed, tr("The request was refused: %1.").arg(answer),
                       tr("A proxy or filter on this network may block the service; ask your network "
                          "administrator."));
        else
            finishStep(context, Outcome::Passed, tr("The service answered %1.").arg(answer));
    };
    // The status line is enough; the page itself need not be read.
    connect(reply, &QNetworkReply::metaDataChanged, context, judge);
    connect(reply, &QNetworkReply::finished, context, judge);
}

void ConnectionChecker::upgradeWebSocket()
{
    QObject *context = m_context;
    const QUrl &address = m_target.webSocketAddress;
    const bool encrypted = address.scheme() == QLatin1String("wss");
    // The default port is 443 for wss and 80 for ws.
    const quint16 port = quint16(address.port(encrypted ? 443 : 80));
    auto *socket = new QSslSocket(context);
    socket->setProxy(m_effectiveProxy);
    // The key is kept so the accept header can be checked against it. The buffer is cleared for
    // each run.
    m_webSocketKey = WebSocketHandshake::newKey();
    m_received.clear();
    const QString advice = tr("Pages load, but new messages and other live updates may arrive late. A proxy or "
                              "firewall that holds back WebSocket connections is the usual cause: ask your network "
                              "administrator to allow them.");
    // The request is written once the connection is ready: after encryption for wss, after the TCP
    // connect for ws.
    auto send = [this, context, socket, address, port] {
        // The origin keeps only the scheme, host and port of the service address.
        const QUrl origin = m_target.address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                                      QUrl::RemoveUserInfo);
        const QByteArray hostAndPort = address.host().toUtf8() + ':' + QByteArray::number(port);
        socket->write(WebSocketHandshake::request(
            address.path(QUrl::FullyEncoded).toUtf8(), hostAndPort,
            origin.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash).toUtf8(), m_webSocketKey));
    };
    connect(socket, encrypted ? &QSslSocket::encrypted : &QTcpSocket::connected, context, send);
    connect(socket, &QIODevice::readyRead, context, [this, context, socket, advice] {
        // Data accumulates across readyRead signals until the parser reports a complete or an
        // unreadable answer.
        m_received += socket->readAll();
        const WebSocketHandshake::Response response = WebSocketHandshake::parseResponse(m_received);
        using State = WebSocketHandshake::Response::State;
        if (response.state == State::Incomplete)
            return;
        // Aborted once the answer is decided; no frames are exchanged.
        socket->abort();
        if (WebSocketHandshake::accepts(response, m_webSocketKey)) {
            finishStep(context, Outcome::Passed,
                       tr("The service accepts WebSocket connections, which bring new messages at "
                          "once."));
        } else if (response.state == State::Complete) {
            // A complete but rejecting answer is quoted, e.g. "200 OK" from a page placed in
            // between.
            const QString answer =
                QString(QString::number(response.status) + QLatin1Char(' ') + QString::fromLatin1(response.reason))
                    .trimmed();
            finishStep(context, Outcome::Failed,
                       tr("The service did not accept a WebSocket connection (it answered %1).").arg(answer), advice);
        } else {
            finishStep(context, Outcome::Failed, tr("The answer to the WebSocket request could not be read."), advice);
        }
    });
    connect(socket, &QAbstractSocket::errorOccurred, context,
            [this, context, socket, advice](QAbstractSocket::SocketError) {
                finishStep(context, Outcome::Failed,
                           tr("The WebSocket connection failed: %1.").arg(socket->errorString()), advice);
            });
    if (encrypted)
        socket->connectToHostEncrypted(address.host(), port);
    else
        socket->connectToHost(address.host(), port);
}

QString ConnectionChecker::reportText() const
{
    // User info, query and fragment are removed before the address is printed.
    const QUrl address = m_target.address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QStringList lines;
    lines << tr("Kestrelhub connection check");
    lines << tr("Client version: %1").arg(QLatin1String(KH_APP_VERSION));
    lines << tr("Started: %1").arg(m_startedAt.toString(Qt::ISODate));
    lines << tr("Service: %1").arg(address.toString());
    lines << tr("Proxy: %1").arg(proxyDescription(m_target));
    // The summary line reads the running state first, then the first failure.
    if (m_running)
        lines << tr("Result: still checking.");
    else if (const std::optional<StepResult> failure = firstFailure())
        lines << tr("Result: failed at \"%1\".").arg(stepTitle(failure->step));
    else
        lines << tr("Result: every step passed.");
    for (const StepResult &result : m_results) {
        lines << QString();
        // A negative time is left out. Steps skipped after a failure never reach finishStep and
        // keep their initial value, e.g. "[passed] Connection (12 ms, limit 5 s)".
        const QString time = result.elapsedMs < 0 ? QString() : tr("%1 ms, ").arg(result.elapsedMs);
        lines << tr("[%1] %2 (%3limit %4 s)")
                     .arg(outcomeText(result.outcome), stepTitle(result.step), time, seconds(timeLimitMs(result.step)));
        if (!result.finding.isEmpty())
            lines << QLatin1String("    ") + result.finding;
        // Certificates are numbered from 1 in chain order, with expiry printed in UTC ISO form.
        for (int i = 0; i < result.chain.size(); ++i) {
            const Certificate &certificate = result.chain.at(i);
            lines << QLatin1String("    ") + tr("Certificate %1: %2, issued by %3, valid until %4")
                                                 .arg(i + 1)
                                                 .arg(certificate.subject, certificate.issuer,
                                                      certificate.expiry.toUTC().toString(Qt::ISODate));
        }
        if (!result.advice.isEmpty())
            lines << QLatin1String("    ") + tr("What to do: %1").arg(result.advice);
    }
    // Ends with a newline, so the printed report ends on its own line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
