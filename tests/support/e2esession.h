#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

struct SettingKey;
class QVariant;

// One end-to-end run: the stand-in service and the real client binary,
// both in a throw-away profile. The service records what it was asked and
// what the page reported, and the test reads that back.
class E2eSession
{
public:
    explicit E2eSession(const QString &profileRoot);
    ~E2eSession();

    bool startService(const QStringList &extraArguments = {});
    // On a port the test environment held, so that the address could be in
    // this process's environment before the application object existed.
    bool startServiceOn(int reservedPort, const QStringList &extraArguments = {});
    // Sets a variable of the service's environment for its next starts.
    void setServiceVariable(const QString &name, const QString &value) { m_serviceExtra.insert(name, value); }
    // Ends the service (SIGTERM) and waits; its address stays the client's,
    // and startService({"--port", N}) brings it back on the same port.
    void stopService();
    QString serviceUrl() const; // http://127.0.0.1:<port>, no trailing slash
    int servicePort() const { return m_port; }

    // The client's environment: the isolated profile and every service
    // address pointed at the stand-in.
    QProcessEnvironment clientEnvironment() const;
    // Sets a variable of the client's environment for the next starts.
    void setClientVariable(const QString &name, const QString &value) { m_extra.insert(name, value); }
    bool startClient(const QStringList &arguments = {});
    // Puts a stand-in for the desktop's opener (xdg-open) first on the
    // client's PATH; it only notes each address it is given, one a line, in
    // the returned file. Empty if it could not be written.
    QString fakeDesktopOpener();
    // The client's settings file in this profile.
    QString clientSettingsPath() const;
    // Stores a setting there, for the client's next start.
    void setClientSetting(const SettingKey &key, const QVariant &value) const;
    // The client binary the next starts use (the build's by default).
    void setClientBinary(const QString &path) { m_binary = path; }
    // The next starts use kestrelhub-testhooks, which answers ordinary
    // message boxes from TestHooks::AnswersVariable. False when this build
    // has no such client (configured without KH_TEST_HOOKS).
    bool useTestHooksClient();
    // kestrelhub-testhooks of this build, or empty.
    static QString testHooksClientBinary();
    QProcess *startSecondClient(const QStringList &arguments = {});
    QProcess *client() { return &m_client; }
    qint64 clientProcessId() const { return m_client.processId(); }
    // Quits the client the way the tray menu would not be reachable: SIGTERM,
    // then waits for it to end.
    void stopClient();

    QJsonArray events() const;
    void resetEvents() const;
    // Waits until an event of this type (and matching the predicate) has been
    // recorded; returns it, or an empty object after the timeout.
    QJsonObject waitForEvent(const QString &type, int timeoutMs,
                             const std::function<bool(const QJsonObject &)> &matches = {}) const;

    QByteArray get(const QString &path, int *status = nullptr) const;
    QByteArray post(const QString &path, const QByteArray &body, int *status = nullptr) const;

    // X11 helpers (xdotool): the client's visible top-level window names.
    QStringList clientWindowTitles() const;
    bool waitForWindowTitle(const QString &title, int timeoutMs) const;
    QString profileRoot() const { return m_root; }

private:
    QString m_root;
    QProcess m_service;
    QProcess m_client;
    int m_port = 0;
    QProcessEnvironment m_extra;
    QProcessEnvironment m_serviceExtra;
    QString m_binary = QStringLiteral(KH_CLIENT_BINARY);
};
