#include "settings/settings.h"
#include "testenvironment.h"
#include "update/appcastparser.h"
#include "update/feedupdater.h"
#include "update/ignoredversions.h"
#include "update/signature.h"
#include "update/updatefeed.h"
#include "update/updateplatform.h"
#include "update/versions.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>

Q_DECLARE_METATYPE(VersionOrder)

namespace
{

// A fresh Ed25519 key pair: the raw public key, and a signer.
struct KeyPair {
    QByteArray publicKey;
    std::shared_ptr<EVP_PKEY> key;

    static KeyPair generate()
    {
        KeyPair pair;
        EVP_PKEY *raw = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(context.get());
        EVP_PKEY_keygen(context.get(), &raw);
        pair.key.reset(raw, &EVP_PKEY_free);
        size_t length = 32;
        pair.publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(raw, reinterpret_cast<unsigned char *>(pair.publicKey.data()), &length);
        return pair;
    }

    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        return signature;
    }
};

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

QSettings skippedStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName());
}

} // namespace

// The pure rules of both updaters: version orders, the feed and appcast
// readers, the addresses they may use, the installer on disk and its signature.
class TestUpdateRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setOrganizationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.13"));
    }

    void feedVersionOrder_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<bool>("newer");
        QTest::newRow("longer with a patch") << "1.13.1"
                                             << "1.13" << true;
        QTest::newRow("trailing zero is not newer") << "1.13"
                                                    << "1.13.0" << false;
        QTest::newRow("numbers, not text") << "1.2"
                                           << "1.13" << false;
        QTest::newRow("numbers, not text, reversed") << "1.13"
                                                     << "1.2" << true;
        QTest::newRow("equal") << "1.13"
                               << "1.13" << false;
        QTest::newRow("major decides") << "2.0"
                                       << "1.99" << true;
        QTest::newRow("text part counts 0") << "1.x"
                                            << "1.0" << false;
        QTest::newRow("empty part kept") << "1..2"
                                         << "1.0" << true;
        QTest::newRow("empty against version") << ""
                                               << "1.13" << false;
        QTest::newRow("leading zeros") << "1.013"
                                       << "1.13" << false;
    }
    void feedVersionOrder()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(bool, newer);
        QCOMPARE(compareVersions(x, y), newer);
    }

    void appcastVersionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<VersionOrder>("order");
        QTest::newRow("same") << "1.13"
                              << "1.13" << VersionOrder::Same;
        QTest::newRow("patch is newer") << "1.0.1"
                                        << "1.0" << VersionOrder::Newer;
        QTest::newRow("older than its patch") << "1.0"
                                              << "1.0.1" << VersionOrder::Older;
        QTest::newRow("release beats beta") << "1.0"
                                            << "1.0b2" << VersionOrder::Newer;
        QTest::newRow("beta before release") << "1.13b1"
                                             << "1.13" << VersionOrder::Older;
        QTest::newRow("betas by number") << "1.0b2"
                                         << "1.0b10" << VersionOrder::Older;
        QTest::newRow("alpha before beta") << "1.0a9"
                                           << "1.0b1" << VersionOrder::Older;
        QTest::newRow("numbers, not text") << "1.13"
                                           << "1.2" << VersionOrder::Newer;
        QTest::newRow("huge numbers do not overflow") << "1.99999999999999999999"
                                                      << "1.99999999999999999998" << VersionOrder::Newer;
        QTest::newRow("leading zeros equal") << "1.013"
                                             << "1.13" << VersionOrder::Same;
        QTest::newRow("separators are alike") << "1.0.1"
                                              << "1.0-1" << VersionOrder::Same;
        QTest::newRow("string part loses to number") << "1.a"
                                                     << "1.1" << VersionOrder::Older;
        QTest::newRow("empty is older") << ""
                                        << "1" << VersionOrder::Older;
        QTest::newRow("both empty") << ""
                                    << "" << VersionOrder::Same;
    }
    void appcastVersionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(VersionOrder, order);
        QCOMPARE(compareAppcastVersions(a, b), order);
    }

    void unwantedVersions_data()
    {
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("userCheck");
        QTest::addColumn<bool>("unwanted");
        QTest::newRow("ours") << ""
                              << "1.13" << false << true;
        QTest::newRow("ours, user check") << ""
                                          << "1.13" << true << true;
        QTest::newRow("newer patch") << ""
                                     << "1.13.1" << false << false;
        QTest::newRow("beta of ours") << ""
                                      << "1.13b1" << false << true;
        QTest::newRow("older") << ""
                               << "1.12" << false << true;
        QTest::newRow("skipped") << "1.14"
                                 << "1.14" << false << true;
        QTest::newRow("skipped, but the user asks") << "1.14"
                                                    << "1.14" << true << false;
        QTest::newRow("another version skipped") << "1.14"
                                                 << "1.15" << false << false;
    }
    void unwantedVersions()
    {
        QFETCH(QString, skipped);
        QFETCH(QString, version);
        QFETCH(bool, userCheck);
        QFETCH(bool, unwanted);
        skippedStore().clear();
        if (!skipped.isEmpty())
            IgnoredVersions::SkipVersion(skipped);
        QCOMPARE(IgnoredVersions::IsVersionUnwanted(version, userCheck), unwanted);
    }

    void skipVersionKeepsOnlyOthers()
    {
        skippedStore().clear();
        IgnoredVersions::SkipVersion(QStringLiteral("1.13"));
        IgnoredVersions::SkipVersion(QString());
        QVERIFY(!skippedStore().contains(QStringLiteral("LatestSkippedVersion")));
        IgnoredVersions::SkipVersion(QStringLiteral("1.14"));
        QCOMPARE(skippedStore().value(QStringLiteral("LatestSkippedVersion")).toString(), QStringLiteral("1.14"));
    }

    void feedParse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("open");
        const QByteArray full = R"({"updates": {"linux": {"latest-version": "1.14",
            "download-url": "https://c.example/kestrelhub1.14.run", "open-url": "", "changelog": "x"},
            "windows": {"latest-version": "9.9"}}})";
        QTest::newRow("this platform only") << full << true << "1.14"
                                            << "https://c.example/kestrelhub1.14.run"
                                            << "";
        QTest::newRow("other platform only")
            << QByteArray(R"({"updates": {"windows": {"latest-version": "2"}}})") << true << ""
            << ""
            << "";
        QTest::newRow("open page") << QByteArray(R"({"updates": {"linux": {"open-url": "https://w.example/"}}})")
                                   << true << ""
                                   << ""
                                   << "https://w.example/";
        QTest::newRow("wrong types read as empty")
            << QByteArray(R"({"updates": {"linux": {"latest-version": 14, "download-url": ["a"]}}})") << true << ""
            << ""
            << "";
        QTest::newRow("array at the top") << QByteArray("[1,2]") << true << ""
                                          << ""
                                          << "";
        QTest::newRow("not JSON") << QByteArray("<html>moved</html>") << false << ""
                                  << ""
                                  << "";
        QTest::newRow("empty") << QByteArray() << false << ""
                               << ""
                               << "";
        QTest::newRow("invalid UTF-8") << QByteArray("{\"updates\": \"\xff\xfe\"}") << false << ""
                                       << ""
                                       << "";
        QTest::newRow("cut off") << full.left(40) << false << ""
                                 << ""
                                 << "";
    }
    void feedParse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, parsed);
        FeedEntry entry;
        QCOMPARE(parseUpdateFeed(body, UpdatePlatform::feedKey(), &entry), parsed);
        if (!parsed)
            return;
        QTEST(entry.latestVersion, "version");
        QTEST(entry.downloadUrl, "download");
        QTEST(entry.openUrl, "open");
    }

    void installerNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::newRow("plain") << "https://c.example/a/kestrelhub1.14.run"
                               << "kestrelhub1.14.run"
                               << "1.14";
        QTest::newRow("mixed case") << "https://c.example/KestrelHub1.15.RUN"
                                    << "KestrelHub1.15.RUN"
                                    << "1.15";
        QTest::newRow("trailing slash") << "https://c.example/dl/"
                                        << "kestrelhub.bin"
                                        << ".bin";
        QTest::newRow("no path") << ""
                                 << "kestrelhub.bin"
                                 << ".bin";
    }
    void installerNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(installerFileName(url), name);
        QTEST(installerVersion(name, UpdatePlatform::installerSuffix()), "version");
    }

    void updateAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<bool>("browse");
        QTest::newRow("https") << "https://content.example/windows/updates.json" << true << true;
        QTest::newRow("http elsewhere") << "http://content.example/windows/updates.json" << false << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true << true;
        QTest::newRow("http loopback range") << "http://127.8.9.1/x" << true << true;
        QTest::newRow("http localhost") << "http://LOCALHOST:1/x" << true << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:1/x" << true << true;
        QTest::newRow("http look-alike") << "http://127.0.0.1.example/x" << false << true;
        QTest::newRow("file") << "file:///tmp/kestrelhub.run" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("ftp") << "ftp://content.example/x" << false << false;
        QTest::newRow("relative") << "/windows/updates.json" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void updateAddresses()
    {
        QFETCH(QString, url);
        QTEST(isAllowedUpdateUrl(QUrl(url)), "fetch");
        QTEST(isWebUrl(QUrl(url)), "browse");
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("followed");
        QTest::newRow("https to https") << "https://a.example/x"
                                        << "https://b.example/y" << true;
        QTest::newRow("https down to http") << "https://a.example/x"
                                            << "http://a.example/y" << false;
        QTest::newRow("https down to http loopback") << "https://a.example/x"
                                                     << "http://127.0.0.1/y" << false;
        QTest::newRow("loopback to loopback") << "http://127.0.0.1:1/x"
                                              << "http://localhost:1/y" << true;
        QTest::newRow("loopback out to http") << "http://127.0.0.1:1/x"
                                              << "http://a.example/y" << false;
        QTest::newRow("to a file") << "https://a.example/x"
                                   << "file:///etc/passwd" << false;
    }
    void redirects()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTEST(isAllowedRedirect(QUrl(from), QUrl(to)), "followed");
    }

    void appcastPlatform_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("ours");
        QTest::newRow("ours") << UpdatePlatform::appcastPlatform() << true;
        QTest::newRow("lower case, padded") << " " + UpdatePlatform::appcastPlatform().toLower() + "\n" << true;
        QTest::newRow("other") << "Q_OS_SOMETHING_ELSE" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
    }
    void appcastPlatform()
    {
        QFETCH(QString, platform);
        QTEST(UpdatePlatform::RunsOnPlatform(platform), "ours");
    }

    void appcastParse_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        const QByteArray head = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"urn:s\" xmlns:kh=\"urn:k\"><channel>";
        const QByteArray ours = UpdatePlatform::appcastPlatform().toUtf8();
        const auto item = [&](const QByteArray &enclosures) {
            return head + "<item><title>T</title><link>https://l.example/</link><releaseNotes>a\\nb</releaseNotes>" +
                   enclosures + "</item><item><enclosure kh:platform=\"" + ours +
                   "\" url=\"https://second.example/\" kh:version=\"9\"/></item></channel></rss>";
        };
        const int Item = int(AppcastParser::Result::Item);
        const int NoItem = int(AppcastParser::Result::NoItem);
        const int Error = int(AppcastParser::Result::Error);
        QTest::newRow("first item, our enclosure") << item("<enclosure kh:platform=\"" + ours +
                                                           "\" url=\"https://d.example/k.run\" kh:version=\"1.14\" "
                                                           "length=\"12\" type=\"t\"/>")
                                                   << Item << "1.14"
                                                   << "https://d.example/k.run";
        QTest::newRow("kh:version beats sparkle:version")
            << item("<enclosure kh:platform=\"" + ours + "\" url=\"u\" sparkle:version=\"2\" kh:version=\"3\"/>")
            << Item << "3"
            << "u";
        QTest::newRow("sparkle:version alone")
            << item("<enclosure kh:platform=\"" + ours + "\" url=\"u\" sparkle:version=\"2\" kh:version=\"\"/>") << Item
            << "2"
            << "u";
        QTest::newRow("other platform ignored")
            << item("<enclosure kh:platform=\"Q_OS_OTHER\" url=\"u\" kh:version=\"2\"/>") << Item << ""
            << "";
        QTest::newRow("no platform ignored") << item("<enclosure url=\"u\" kh:version=\"2\"/>") << Item << ""
                                             << "";
        QTest::newRow("no item") << head + "</channel></rss>" << NoItem << ""
                                 << "";
        QTest::newRow("cut off") << head + "<item><title>T" << NoItem << ""
                                 << "";
        QTest::newRow("mismatched tags") << head + "<item></channel>" << Error << ""
                                         << "";
        QTest::newRow("not XML") << QByteArray("{\"updates\": {}}") << Error << ""
                                 << "";
        QTest::newRow("invalid UTF-8") << QByteArray("<?xml version=\"1.0\"?><rss>\xff\xfe</rss>") << Error << ""
                                       << "";
        QTest::newRow("deep, never closed")
            << QByteArray("<rss>") + QByteArray(200000, 'x').replace('x', "<a>") << NoItem << ""
            << "";
    }
    void appcastParse()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, result);
        AppcastParser parser;
        parser.clear();
        // Streamed in small pieces, as the network delivers it.
        for (int i = 0; i < xml.size(); i += 7)
            parser.addData(xml.mid(i, 7));
        QCOMPARE(int(parser.parse()), result);
        if (result != int(AppcastParser::Result::Item))
            return;
        QTEST(parser.item().enclosureVersion, "version");
        QTEST(parser.item().enclosureUrl, "url");
        QCOMPARE(parser.item().link, QStringLiteral("https://l.example/"));
        QCOMPARE(parser.item().releaseNotes, QStringLiteral("a\\nb"));
    }

    void appcastParseErrorNamesTheLine()
    {
        AppcastParser parser;
        parser.addData("<rss>\n<channel>\n<item></chanel>\n</rss>");
        QCOMPARE(parser.parse(), AppcastParser::Result::Error);
        QCOMPARE(parser.errorLine(), 3);
        QVERIFY(!parser.errorText().isEmpty());
    }

    void signatureCheck_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("good") << "" << true;
        QTest::newRow("good, as base64") << "base64" << true;
        QTest::newRow("bad: another key") << "other key" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("tampered file") << "tampered" << false;
        QTest::newRow("truncated signature") << "short" << false;
        QTest::newRow("oversized signature file") << "oversized" << false;
        QTest::newRow("empty installer") << "empty" << false;
    }
    void signatureCheck()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const KeyPair maker = KeyPair::generate();
        const QString installer = dir.filePath(QStringLiteral("kestrelhub1.14.run"));
        const QString signaturePath = UpdatePlatform::signaturePath(installer);
        const QByteArray content = "#!/bin/sh\necho installing\n";
        writeFile(installer, fault == QLatin1String("empty") ? QByteArray() : content);
        QByteArray signature = (fault == QLatin1String("other key") ? KeyPair::generate() : maker).sign(content);
        if (fault == QLatin1String("base64"))
            signature = signature.toBase64() + "\n";
        if (fault == QLatin1String("short"))
            signature.chop(1);
        if (fault == QLatin1String("oversized"))
            signature += QByteArray(MaxSignatureFileSize, '\n');
        if (fault != QLatin1String("missing"))
            writeFile(signaturePath, signature);
        if (fault == QLatin1String("tampered"))
            writeFile(installer, content + "rm -rf ~\n");
        QTEST(verifyFileSignature(installer, signaturePath, maker.publicKey), "trusted");
    }

    void signatureNeedsAKey()
    {
        const KeyPair maker = KeyPair::generate();
        const QByteArray data = "x";
        QVERIFY(verifyEd25519(maker.publicKey, reinterpret_cast<const uchar *>(data.constData()), 1, maker.sign(data)));
        QVERIFY(!verifyEd25519(QByteArray(), reinterpret_cast<const uchar *>(data.constData()), 1, maker.sign(data)));
        QVERIFY(!verifyEd25519(QByteArray(32, '\0'), reinterpret_cast<const uchar *>(data.constData()), 1,
                               maker.sign(data)));
    }

    void readyInstaller_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("recordedSize");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("keptOnDisk");
        QTest::newRow("no folder") << false << "kestrelhub1.14.run" << qint64(5) << false << false;
        QTest::newRow("nothing recorded") << true << "" << qint64(5) << false << true;
        QTest::newRow("wrong size: ignored, kept") << true << "kestrelhub1.14.run" << qint64(4) << false << true;
        QTest::newRow("same version: deleted") << true << "kestrelhub1.13.run" << qint64(5) << false << false;
        QTest::newRow("older: deleted") << true << "Kestrelhub1.12.run" << qint64(5) << false << false;
        QTest::newRow("newer") << true << "kestrelhub1.14.run" << qint64(5) << true << true;
        QTest::newRow("newer patch") << true << "kestrelhub1.13.1.run" << qint64(5) << true << true;
        QTest::newRow("beyond 32 bits") << true << "kestrelhub1.14.run" << (qint64(1) << 32) + 5 << false << true;
    }
    void readyInstaller()
    {
        QFETCH(bool, folderExists);
        QFETCH(QString, name);
        QFETCH(qint64, recordedSize);
        QFETCH(bool, ready);
        QFETCH(bool, keptOnDisk);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("KHUpdate"));
        const QString installer = folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("x.run") : name);
        if (folderExists) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(installer, "12345");
        }
        writeSetting(Keys::LastVersionFileName, name);
        writeSetting(Keys::LastVersionSize, recordedSize);
        const QString path = readyInstallerPath(folder, QStringLiteral("1.13"));
        QCOMPARE(path, ready ? installer : QString());
        QCOMPARE(QFile::exists(installer), keptOnDisk && folderExists);
    }
};

KH_TEST_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
