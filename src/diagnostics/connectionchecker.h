#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <functional>
#include <optional>

class QNetworkReply;

// What the connection check runs and what it found. Kept free of widgets so
// that the window, the command line and the tests share one engine.
namespace ConnectionCheck {

// In the order they run: the proxy is reached (and lets us through) before
// anything is asked of the service behind it.
enum class Step { Proxy, NameResolution, Connection, ProxyAuthentication, Tls, HttpRequest, WebSocket };
inline constexpr Step AllSteps[] = {Step::Proxy, Step::NameResolution, Step::Connection, Step::ProxyAuthentication,
                                    Step::Tls,   Step::HttpRequest,    Step::WebSocket};
inline constexpr int StepCount = int(sizeof(AllSteps) / sizeof(AllSteps[0]));

enum class Outcome { Pending, Running, Passed, Failed, Skipped };

struct Certificate {
    QString subject;
    QString issuer;
    QDateTime expiry;
};

struct StepResult {
    Step step = Step::Proxy;
    Outcome outcome = Outcome::Pending;
    qint64 elapsedMs = -1;
    // What was found, in plain words.
    QString finding;
    // What the user can do next; for a skipped step, why it was skipped.
    QString advice;
    // The TLS step's certificate chain, the server's own first.
    QVector<Certificate> chain;
};

// How the pages reach the service.
enum class ProxyMode { None, System, Manual };

struct Target {
    QUrl address;          // the service's home page
    QUrl webSocketAddress; // ws:// or wss:// on the service's host
    ProxyMode proxyMode = ProxyMode::None;
    // The manual proxy with its credentials (ProxyMode::Manual only).
    QNetworkProxy proxy;
};

// The WebSocket address on the service that `address` names.
QUrl webSocketAddressFor(const QUrl &address);
// The target for the service's home page and the proxy the pages use
// (nullopt or NoProxy: none; DefaultProxy: the system's; otherwise manual).
Target targetFor(const QUrl &address, const std::optional<QNetworkProxy> &proxy);

} // namespace ConnectionCheck

// Runs the steps one after another without blocking the event loop; each
// has its own time limit. After the first failure the rest are skipped with
// the reason, so the first failure explains everything below it.
class ConnectionChecker : public QObject
{
    Q_OBJECT

public:
    using Step = ConnectionCheck::Step;
    using Outcome = ConnectionCheck::Outcome;

    explicit ConnectionChecker(QObject *parent = nullptr);
    ~ConnectionChecker() override;

    void start(const ConnectionCheck::Target &target);
    bool isRunning() const { return m_running; }
    const QVector<ConnectionCheck::StepResult> &results() const { return m_results; }
    const ConnectionCheck::Target &target() const { return m_target; }
    QDateTime startedAt() const { return m_startedAt; }
    // The whole check's time; while it runs, the time so far.
    qint64 totalElapsedMs() const { return m_running ? m_total.elapsed() : m_totalMs; }
    bool allPassed() const;
    // The first failed step, if any.
    std::optional<ConnectionCheck::StepResult> firstFailure() const;

    static int timeLimitMs(Step step);
    static QString stepTitle(Step step);
    static QString outcomeText(Outcome outcome);
    // "No proxy", "HTTP proxy proxy.example:3128 (with a user name)"…; never the password.
    static QString proxyDescription(const ConnectionCheck::Target &target);

    // The whole result as text for support: no cookies, no passwords.
    QString reportText() const;

signals:
    void stepStarted(int index);
    void stepFinished(int index);
    void finished(bool allPassed);

private:
    void runStep(int index);
    void finishStep(QObject *context, Outcome outcome, const QString &finding, const QString &advice = QString());
    void timedOut();

    void checkProxy();
    void resolveName();
    void connectTcp();
    void authenticateProxy();
    // A HEAD of the service's address through `proxy`; `done` gets the reply
    // and whether the proxy asked for (other) credentials.
    void probeProxy(const QNetworkProxy &proxy, std::function<void(QNetworkReply *, bool)> done);
    void handshakeTls();
    void requestHttp();
    void upgradeWebSocket();

    // The host and port the first hop goes to: the proxy, or the service.
    QString hopHost() const;
    quint16 hopPort() const;
    bool usesProxy() const { return m_effectiveProxy.type() != QNetworkProxy::NoProxy; }
    quint16 servicePort() const;
    QString serviceHostAndPort() const;

    ConnectionCheck::Target m_target;
    QNetworkProxy m_effectiveProxy{QNetworkProxy::NoProxy};
    QVector<ConnectionCheck::StepResult> m_results;
    int m_current = -1;
    // Tells a new run's steps from a late step of an earlier one.
    int m_run = 0;
    bool m_running = false;
    QList<QHostAddress> m_addresses;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_total;
    qint64 m_totalMs = 0;
    QDateTime m_startedAt;
    QTimer m_timeout;
    QPointer<QObject> m_context;
    QByteArray m_webSocketKey;
    QByteArray m_received;
};
