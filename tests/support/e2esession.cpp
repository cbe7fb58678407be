/*
 * Runs an end-to-end test pair: a local dev service started on its own port and the client binary
 * started against it, each as a child QProcess. startService must succeed before clientEnvironment
 * is built or the client is started, because every service address the client gets is built from
 * the port the service printed. The test talks to the service over loopback HTTP with get and post
 * and reads back recorded events, polling them with waitForEvent. The session's variables and the
 * profile root set up the client's isolated environment. The destructor ends the client gently and
 * the service forcibly.
 */
#include "e2esession.h"

#include "xwindows.h"

#include "settings/settings.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <csignal>

namespace {

constexpr char PortLinePrefix[] = "KESTRELHUB_DEVSERVICE_PORT=";

// Blocks in a local event loop until the reply finishes or 10 seconds pass, whichever comes first.
// After a timeout the reply is read as it stands, and status gets 0 when no HTTP status arrived.
// The proxy is switched off so that loopback requests are never routed through a proxy from the
// environment.
QByteArray request(const QString &method, const QUrl &url, const QByteArray &body, int *status)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = method == QLatin1String("POST") ? manager.post(req, body) : manager.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    delete reply;
    return data;
}

} // namespace

E2eSession::E2eSession(const QString &profileRoot) : m_root(profileRoot)
{
    m_client.setProcessChannelMode(QProcess::ForwardedChannels);
}

E2eSession::~E2eSession()
{
    // The client is stopped first, since it is pointed at the service. The service then gets
    // SIGKILL rather than the SIGTERM that stopService sends.
    stopClient();
    if (m_service.state() != QProcess::NotRunning) {
        m_service.kill();
        m_service.waitForFinished(3000);
    }
}

bool E2eSession::startService(const QStringList &extraArguments)
{
    m_service.setProcessChannelMode(QProcess::SeparateChannels);
    m_service.setReadChannel(QProcess::StandardOutput);
    // Variables set with setServiceVariable are laid over this process's environment and win over
    // it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(m_serviceExtra);
    m_service.setProcessEnvironment(environment);
    // The service is always given "--port 0" first; any extra arguments come after it. It
    // announces its port on stdout.
    m_service.start(QStringLiteral(KH_DEVSERVICE_BINARY),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArguments);
    if (!m_service.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Stdout is read line by line for up to 10 seconds, and lines before the port line are
    // dropped. For example, "KESTRELHUB_DEVSERVICE_PORT=41234" loses its 27-character prefix,
    // leaving m_port 41234. A port of zero or one that cannot be parsed counts as failure.
    while (timer.elapsed() < 10000) {
        if (m_service.canReadLine() || m_service.waitForReadyRead(200)) {
            while (m_service.canReadLine()) {
                const QByteArray line = m_service.readLine().trimmed();
                if (line.startsWith(PortLinePrefix)) {
                    m_port = line.mid(int(qstrlen(PortLinePrefix))).toInt();
                    return m_port > 0;
                }
            }
        }
        // A service that exits before printing its port ends the wait at once instead of running
        // out the 10 seconds.
        if (m_service.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

bool E2eSession::startServiceOn(int reservedPort, const QStringList &extraArguments)
{
    // The held reservation is released just before the start, so that the port can be handed to
    // the service.
    TestEnvironment::releaseReservedPort(reservedPort);
    return startService(QStringList{QStringLiteral("--port"), QString::number(reservedPort)} + extraArguments);
}

void E2eSession::stopService()
{
    if (m_service.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_service.processId()), SIGTERM);
    if (!m_service.waitForFinished(5000)) {
        m_service.kill();
        m_service.waitForFinished(3000);
    }
}

QString E2eSession::serviceUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QProcessEnvironment E2eSession::clientEnvironment() const
{
    // Layered in order: this process's environment, then the isolated profile's variables over it,
    // then the service addresses and locale. The test's own variables from setClientVariable come
    // last, so they override everything, including PATH from fakeDesktopOpener.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment isolated = TestEnvironment::isolatedEnvironment(m_root);
    for (const QString &name : isolated.keys())
        env.insert(name, isolated.value(name));
    env.remove(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString base = serviceUrl();
    env.insert(QStringLiteral("KESTRELHUB_SERVICE_URL"), base);
    env.insert(QStringLiteral("KESTRELHUB_CONTENT_URL"), base + QLatin1String("/content"));
    env.insert(QStringLiteral("KESTRELHUB_HELP_URL"), base + QLatin1String("/help"));
    // The reserved .invalid domain never resolves, so analytics traffic cannot leave the machine.
    env.insert(QStringLiteral("KESTRELHUB_ANALYTICS_HOST"), QStringLiteral("analytics.invalid"));
    env.insert(QStringLiteral("KESTRELHUB_PROXY_TEST_URL"), base + QLatin1String("/"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US:en"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    for (const QString &name : m_extra.keys())
        env.insert(name, m_extra.value(name));
    return env;
}

// Takes clientEnvironment as it stands now, so variables and the binary must be set before this
// call. It returns once the process has started, not once it is ready.
bool E2eSession::startClient(const QStringList &arguments)
{
    m_client.setProcessEnvironment(clientEnvironment());
    m_client.start(m_binary, arguments);
    return m_client.waitForStarted(5000);
}

QString E2eSession::testHooksClientBinary()
{
#ifdef KH_TEST_HOOKS_CLIENT_BINARY
    return QStringLiteral(KH_TEST_HOOKS_CLIENT_BINARY);
#else
    return QString();
#endif
}

bool E2eSession::useTestHooksClient()
{
    const QString binary = testHooksClientBinary();
    if (binary.isEmpty())
        return false;
    m_binary = binary;
    return true;
}

QString E2eSession::fakeDesktopOpener()
{
    // The script appends its first argument, one per line, to opened.txt under the profile root.
    // Only the owner can run it. The tools folder is put ahead of this test process's PATH, and
    // the change only affects clients started afterwards.
    const QString tools = m_root + QLatin1String("/bin");
    const QString log = m_root + QLatin1String("/opened.txt");
    QFile opener(tools + QLatin1String("/xdg-open"));
    if (!QDir().mkpath(tools) || !opener.open(QIODevice::WriteOnly))
        return {};
    opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log).toUtf8());
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setClientVariable(QStringLiteral("PATH"), tools + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    return log;
}

QString E2eSession::clientSettingsPath() const
{
    return TestEnvironment::isolatedEnvironment(m_root).value(QStringLiteral("XDG_CONFIG_HOME")) +
           QLatin1String("/kestrelhub/kestrelhub.conf");
}

// Writes to the same file clientSettingsPath names; QSettings saves it when the object goes out of
// scope. A group whose first character is NUL leaves the key at the top level.
void E2eSession::setClientSetting(const SettingKey &key, const QVariant &value) const
{
    QSettings settings(clientSettingsPath(), QSettings::IniFormat);
    if (*key.group)
        settings.beginGroup(QLatin1String(key.group));
    settings.setValue(QLatin1String(key.key), value);
}

QProcess *E2eSession::startSecondClient(const QStringList &arguments)
{
    // The process has no parent and the destructor never touches it, so the caller owns it and
    // must stop and delete it. It is not waited on to start.
    auto *process = new QProcess;
    process->setProcessEnvironment(clientEnvironment());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(m_binary, arguments);
    return process;
}

void E2eSession::stopClient()
{
    if (m_client.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_client.processId()), SIGTERM);
    if (!m_client.waitForFinished(5000)) {
        m_client.kill();
        m_client.waitForFinished(3000);
    }
}

QJsonArray E2eSession::events() const
{
    // A reply that is not valid JSON yields an empty array.
    return QJsonDocument::fromJson(get(QStringLiteral("/__test/events"))).array();
}

void E2eSession::resetEvents() const
{
    post(QStringLiteral("/__test/reset"), QByteArray());
}

QJsonObject E2eSession::waitForEvent(const QString &type, int timeoutMs,
                                     const std::function<bool(const QJsonObject &)> &matches) const
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 200 ms while letting events run. The do-while always makes one check, even with
    // a zero timeout. Events are checked in the order the service returns them, and the first
    // match wins; with no predicate, any event of the type matches.
    do {
        for (const QJsonValue &value : events()) {
            const QJsonObject event = value.toObject();
            if (event.value(QLatin1String("type")).toString() == type && (!matches || matches(event)))
                return event;
        }
        QTest::qWait(200);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

QByteArray E2eSession::get(const QString &path, int *status) const
{
    // The path is appended directly to the URL, which has no trailing slash, so it must start with
    // "/".
    return request(QStringLiteral("GET"), QUrl(serviceUrl() + path), QByteArray(), status);
}

QByteArray E2eSession::post(const QString &path, const QByteArray &body, int *status) const
{
    return request(QStringLiteral("POST"), QUrl(serviceUrl() + path), body, status);
}

QStringList E2eSession::clientWindowTitles() const
{
    if (m_client.state() == QProcess::NotRunning)
        return {};
    QStringList titles;
    // Windows are found by the client's process id, so windows of a second client are not
    // included.
    for (const XWindows::Window &window : XWindows::visibleWindows(m_client.processId()))
        titles << window.title;
    return titles;
}

bool E2eSession::waitForWindowTitle(const QString &title, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (clientWindowTitles().contains(title))
            return true;
        QTest::qWait(200);
    } while (timer.elapsed() < timeoutMs);
    return false;
}
