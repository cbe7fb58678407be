/*
 * Checks that the answers-in-advance hook exists only in the separate test-hooks client build, and
 * that even there it cannot accept an untrusted certificate. A local HTTPS service with a freshly
 * made self-signed certificate records whether any request reached it. The client is pointed at it
 * with the hook variable set to a run of yes and ok answers. It must still show the certificate
 * question, send no request and keep running.
 */
#include "app/testhooks.h"
#include "e2esession.h"
#include "testenvironment.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

namespace
{

constexpr int QuestionTimeoutMs = 60000;
// Window title the session waits for as proof that the question was shown.
constexpr char CertificateQuestionTitle[] = "Certificate Error";

// A service with a certificate nobody vouches for: every page it would
// serve first needs the user's yes.
class SelfSignedService : public QTcpServer
{
public:
    bool start(const QString &folder)
    {
        const QString key = folder + QLatin1String("/key.pem");
        const QString certificate = folder + QLatin1String("/certificate.pem");
        const int made = QProcess::execute(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
             QStringLiteral("-out"), certificate});
        QFile keyFile(key);
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificate);
        // An openssl failure, an unreadable certificate or an unopenable key file makes start
        // return false instead of listening.
        if (made != 0 || certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
            return false;
        m_certificate = certificates.first();
        m_key = QSslKey(keyFile.readAll(), QSsl::Ec);
        // Port 0 lets the system pick a free loopback port; url reads it back through serverPort.
        return !m_key.isNull() && listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    // Whether a request came through: only after the certificate was accepted.
    bool requested = false;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // The socket is the handler's context, so the handler goes away with it. Any bytes read
        // count as a request; the reply is a fixed page with Content-Length and Connection: close,
        // and then the socket closes.
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            requested = true;
            const QByteArray page = "<html><head><title>Loaded</title></head><body>Loaded</body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // readyRead only fires for decrypted data, so requested can become true only after the
        // client completed the handshake, that is, accepted the certificate.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// An unreadable file yields an empty array; the product check rejects that so that a failed read
// cannot pass as having no hook.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The hooks the end-to-end tests drive the client through live in a binary
// of their own, and even there no answer given in advance lets an untrusted
// site in.
class TestTestHooksEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void theProductHasNoHooks()
    {
        const QByteArray product = fileContent(QStringLiteral(KH_CLIENT_BINARY));
        QVERIFY(!product.isEmpty());
        // A byte search over the whole executable: the variable's name would be in it if the hook
        // code were built in.
        QVERIFY(!product.contains(TestHooks::AnswersVariable));
        const QString testClient = E2eSession::testHooksClientBinary();
        if (testClient.isEmpty())
            QSKIP("Built without KH_TEST_HOOKS: no test client to compare with");
        // The same check finds the hook where it is.
        QVERIFY(fileContent(testClient).contains(TestHooks::AnswersVariable));
    }

    void theCertificateQuestionIsAlwaysAsked_data()
    {
        QTest::addColumn<bool>("testClient");
        QTest::newRow("product") << false;
        QTest::newRow("test client") << true;
    }
    void theCertificateQuestionIsAlwaysAsked()
    {
        QFETCH(bool, testClient);
        TestEnvironment profile;
        SelfSignedService service;
        QVERIFY(service.start(profile.root()));
        E2eSession session(profile.root());
        QVERIFY(session.startService());
        if (testClient && !session.useTestHooksClient())
            QSKIP("Built without KH_TEST_HOOKS");
        session.setClientVariable(QStringLiteral("KESTRELHUB_SERVICE_URL"), service.url());
        // Several queued yes and ok answers, so any question the hook could answer has one
        // waiting.
        session.setClientVariable(QLatin1String(TestHooks::AnswersVariable), QStringLiteral("Yes,Yes,Ok,Ok"));
        QVERIFY(session.startClient());
        QVERIFY(session.waitForWindowTitle(QLatin1String(CertificateQuestionTitle), QuestionTimeoutMs));
        // No request reached the service and the client stayed up: the question is still waiting
        // for a real answer.
        QVERIFY(!service.requested);
        QCOMPARE(session.client()->state(), QProcess::Running);
        session.stopClient();
    }
};

KH_TEST_MAIN(TestTestHooksEndToEnd)
#include "tst_testhooks_e2e.moc"
