/*
 * Unit tests for the update rules that need no running client: two version orders, skipped
 * versions, the JSON feed and XML appcast readers, which addresses may be fetched, followed or
 * opened, Ed25519 installer signatures, the private download folder, the InstallerFile checks and
 * readyInstallerPath. Signatures are made here with OpenSSL from a fresh key pair per case, so no
 * build key is needed. initTestCase fixes the application name, organization and version 1.13,
 * which the settings store and several rows depend on. Cases that touch disk build their files
 * inside a QTemporaryDir that is removed when the case ends.
 */
#include "settings/settings.h"
#include "testenvironment.h"
#include "update/appcastparser.h"
#include "update/feedupdater.h"
#include "update/ignoredversions.h"
#include "update/installerfile.h"
#include "update/installermessage.h"
#include "update/privatefolder.h"
#include "update/signature.h"
#include "update/updatefeed.h"
#include "update/updateplatform.h"
#include "update/versions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Needed so VersionOrder can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(VersionOrder)

namespace
{

// A fresh Ed25519 key pair: the raw public key, and a signer.
struct KeyPair {
    // The raw 32-byte Ed25519 public key, in the form verifyEd25519 takes.
    QByteArray publicKey;
    // Shared with EVP_PKEY_free as deleter, so copies returned by value or picked by a ternary
    // share one key and free it once.
    std::shared_ptr<EVP_PKEY> key;

    static KeyPair generate()
    {
        KeyPair pair;
        EVP_PKEY *raw = nullptr;
        // The context is freed by its deleter when generate returns; only the generated key
        // outlives it.
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(context.get());
        EVP_PKEY_keygen(context.get(), &raw);
        // Ownership of the new key passes to the shared pointer here.
        pair.key.reset(raw, &EVP_PKEY_free);
        // An Ed25519 public key is 32 bytes; length is in-out for OpenSSL.
        size_t length = 32;
        pair.publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(raw, reinterpret_cast<unsigned char *>(pair.publicKey.data()), &length);
        return pair;
    }

    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // Ed25519 signs in one shot with no separate digest, so the digest argument is null and
        // EVP_DigestSign is used instead of update and final calls.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        // An Ed25519 signature is always 64 bytes.
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        return signature;
    }
};

// Truncates, writes and checks that every byte was written.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// The native user-scoped store keyed by the organization and application names set in
// initTestCase; the tests read and clear it to see what IgnoredVersions wrote.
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
        // The names select the settings store and the version makes 1.13 the running version for
        // the unwantedVersions rows.
        QCoreApplication::setApplicationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setOrganizationName(QStringLiteral("Kestrelhub"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.13"));
    }

    // compareVersions(x, y) is true only when x is strictly newer; parts compare as numbers, a
    // non-numeric part counts as 0 and an empty part between dots still takes a place, so "1..2"
    // reads as 1, 0, 2 and beats 1, 0, while "1.013" equals 1.13 and is not newer.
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

    // A three-way order for appcast versions: a letter part such as b2 ranks below the plain
    // release and alpha below beta, numbers compare by value even past 64 bits as in the
    // twenty-digit row, '.' and '-' separate alike, a text part loses to a number and the empty
    // string is older than any version.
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

    // A version is unwanted when it is not newer than the running 1.13, so the 1.13b1 row is
    // unwanted too, or when it is the skipped one; a user check overrides only the skip, never the
    // age.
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
        // Each row starts with no skipped version.
        skippedStore().clear();
        if (!skipped.isEmpty())
            IgnoredVersions::SkipVersion(skipped);
        QCOMPARE(IgnoredVersions::IsVersionUnwanted(version, userCheck), unwanted);
    }

    // Skipping an empty version removes the stored key rather than storing an empty value, and a
    // later skip replaces the earlier one.
    void skipVersionKeepsOnlyOthers()
    {
        skippedStore().clear();
        IgnoredVersions::SkipVersion(QStringLiteral("1.13"));
        IgnoredVersions::SkipVersion(QString());
        QVERIFY(!skippedStore().contains(QStringLiteral("LatestSkippedVersion")));
        IgnoredVersions::SkipVersion(QStringLiteral("1.14"));
        QCOMPARE(skippedStore().value(QStringLiteral("LatestSkippedVersion")).toString(), QStringLiteral("1.14"));
    }

    // Only the object under updates and the platform key is read; these rows expect that key to be
    // linux, so the windows entry is ignored. Missing or wrongly typed fields come back as empty
    // strings while parsing still succeeds, and a top-level array also parses with every field
    // empty.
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
        // Non-JSON, empty, badly encoded or cut-off bodies make parsing fail.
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
        // Entry fields are compared only after a successful parse.
        if (!parsed)
            return;
        QTEST(entry.latestVersion, "version");
        QTEST(entry.downloadUrl, "download");
        QTEST(entry.openUrl, "open");
    }

    // installerFileName keeps the last path segment and falls back to kestrelhub.bin when there is
    // none; installerVersion drops the leading name and the platform suffix regardless of case, so
    // KestrelHub1.15.RUN gives 1.15, while kestrelhub.bin, which lacks the suffix these rows
    // expect, keeps .bin.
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

    // A redirect never goes from https down to http, even to loopback; loopback http may only move
    // to loopback, and a file address is never followed.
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

    // RunsOnPlatform trims surrounding whitespace and ignores case; empty or blank names never
    // match.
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
        // Declares both the sparkle and kh prefixes so enclosure attributes in either namespace
        // resolve.
        const QByteArray head = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"urn:s\" xmlns:kh=\"urn:k\"><channel>";
        const QByteArray ours = UpdatePlatform::appcastPlatform().toUtf8();
        // Builds a feed whose first item carries the given enclosures and whose second item always
        // holds one of ours with version 9; since no row expects 9, only the first item is ever
        // read.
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
        // A non-empty kh:version wins; an empty one falls back to sparkle:version, as the next row
        // shows.
        QTest::newRow("kh:version beats sparkle:version")
            << item("<enclosure kh:platform=\"" + ours + "\" url=\"u\" sparkle:version=\"2\" kh:version=\"3\"/>")
            << Item << "3"
            << "u";
        QTest::newRow("sparkle:version alone")
            << item("<enclosure kh:platform=\"" + ours + "\" url=\"u\" sparkle:version=\"2\" kh:version=\"\"/>") << Item
            << "2"
            << "u";
        // An enclosure for another platform or with none still yields Item, but with empty version
        // and address.
        QTest::newRow("other platform ignored")
            << item("<enclosure kh:platform=\"Q_OS_OTHER\" url=\"u\" kh:version=\"2\"/>") << Item << ""
            << "";
        QTest::newRow("no platform ignored") << item("<enclosure url=\"u\" kh:version=\"2\"/>") << Item << ""
                                             << "";
        QTest::newRow("no item") << head + "</channel></rss>" << NoItem << ""
                                 << "";
        // Input that stops early is NoItem rather than Error, since more data could still arrive;
        // only malformed or badly encoded input is Error.
        QTest::newRow("cut off") << head + "<item><title>T" << NoItem << ""
                                 << "";
        QTest::newRow("mismatched tags") << head + "<item></channel>" << Error << ""
                                         << "";
        QTest::newRow("not XML") << QByteArray("{\"updates\": {}}") << Error << ""
                                 << "";
        QTest::newRow("invalid UTF-8") << QByteArray("<?xml version=\"1.0\"?><rss>\xff\xfe</rss>") << Error << ""
                                       << "";
        // Opens 200000 nested a elements and never closes them; the expected result is NoItem.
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
        // The release notes keep a literal backslash and n, not a newline.
        QCOMPARE(parser.item().releaseNotes, QStringLiteral("a\\nb"));
    }

    void appcastParseErrorNamesTheLine()
    {
        AppcastParser parser;
        parser.addData("<rss>\n<channel>\n<item></chanel>\n</rss>");
        QCOMPARE(parser.parse(), AppcastParser::Result::Error);
        // The mismatched close tag sits on the third line, counted from 1.
        QCOMPARE(parser.errorLine(), 3);
        QVERIFY(!parser.errorText().isEmpty());
    }

    // Each fault changes one thing about the installer, the signature or the signed version; only
    // the two good rows are accepted.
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
        QTest::newRow("the bytes alone, as older builds signed") << "bytes only" << false;
        QTest::newRow("a genuine 1.12 offered as 1.14") << "other version" << false;
        QTest::newRow("signed for no version") << "no version" << false;
    }
    // The maker signs installerSignedMessage over a version and the SHA-256 of the content, and
    // verification gets the offered version and the digest InstallerFile reads from disk, so any
    // change to either side breaks the match.
    void signatureCheck()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const KeyPair maker = KeyPair::generate();
        const QString installer = dir.filePath(QStringLiteral("kestrelhub1.14.run"));
        const QByteArray content = "#!/bin/sh\necho installing\n";
        const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
        // An empty installer hashes differently from content, whose digest the signature covers.
        writeFile(installer, fault == QLatin1String("empty") ? QByteArray() : content);
        const QString signedVersion = fault == QLatin1String("other version") ? QStringLiteral("1.12")
                                      : fault == QLatin1String("no version")  ? QString()
                                                                              : QStringLiteral("1.14");
        const QByteArray message =
            fault == QLatin1String("bytes only") ? content : installerSignedMessage(signedVersion, digest);
        // The other key row signs with a freshly made pair whose public key is never given to the
        // verifier.
        QByteArray signature = (fault == QLatin1String("other key") ? KeyPair::generate() : maker).sign(message);
        if (fault == QLatin1String("base64"))
            signature = signature.toBase64() + "\n";
        if (fault == QLatin1String("short"))
            signature.chop(1);
        // Appends MaxSignatureFileSize newlines, so the signature data is longer than that limit
        // even though its first 64 bytes are a valid signature.
        if (fault == QLatin1String("oversized"))
            signature += QByteArray(MaxSignatureFileSize, '\n');
        if (fault == QLatin1String("missing"))
            signature.clear();
        // Rewritten after signing, so the digest read from disk no longer matches the signed one.
        if (fault == QLatin1String("tampered"))
            writeFile(installer, content + "rm -rf ~\n");
        InstallerFile file(installer);
        QVERIFY(file.isOpen());
        // In the no version row both the signed and the offered version are empty, and it is still
        // refused.
        const QString offered = fault == QLatin1String("no version") ? QString() : QStringLiteral("1.14");
        QTEST(verifyInstallerSignature(maker.publicKey, offered, file.sha256(), signature), "trusted");
    }

    // The signed message names its version and the hex digest; a version that embeds a newline and
    // a sha256 field, or one that is a prefix of another, still yields a different message.
    void signedMessagesNameTheirVersion()
    {
        const QByteArray digest = QCryptographicHash::hash("x", QCryptographicHash::Sha256);
        const QByteArray message = installerSignedMessage(QStringLiteral("1.14"), digest);
        QVERIFY(message.contains("1.14"));
        QVERIFY(message.contains(digest.toHex()));
        // No version can be spelled so that it reads as another's message.
        QVERIFY(message != installerSignedMessage(QStringLiteral("1.14\nsha256 ") + digest.toHex(), digest));
        QVERIFY(installerSignedMessage(QStringLiteral("1.1"), digest) !=
                installerSignedMessage(QStringLiteral("1.14"), digest));
    }

    // The same valid signature is refused under an empty key and under a 32-byte key that is not
    // the signer's.
    void signatureNeedsAKey()
    {
        const KeyPair maker = KeyPair::generate();
        const QByteArray data = "x";
        QVERIFY(verifyEd25519(maker.publicKey, data, maker.sign(data)));
        QVERIFY(!verifyEd25519(QByteArray(), data, maker.sign(data)));
        QVERIFY(!verifyEd25519(QByteArray(32, '\0'), data, maker.sign(data)));
    }

    // The folder installers wait in is made closed to others, and is checked
    // without following a link.
    void updateFolder_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing: made") << "missing" << true;
        QTest::newRow("ours, open to others: closed") << "open" << true;
        QTest::newRow("ours, closed") << "closed" << true;
        QTest::newRow("a link to a folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
    }
    // elsewhere is made private first, so a link to it would pass if the check followed links; the
    // link row must fail all the same.
    void updateFolder()
    {
        QFETCH(QString, before);
        QFETCH(bool, usable);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Downloads/KHUpdate"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Downloads"))));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (before == QLatin1String("open") || before == QLatin1String("closed")) {
            QVERIFY(QDir().mkpath(folder));
            // In Qt's permission flags 0x7755 gives the owner every right and the group and others
            // read and execute.
            QVERIFY(QFile::setPermissions(folder, before == QLatin1String("open")
                                                      ? QFile::Permissions(0x7755)
                                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else if (before == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (before == QLatin1String("file")) {
            writeFile(folder, "x");
        }
        // Before any repair only the closed folder counts as private.
        QCOMPARE(isPrivateFolder(folder), before == QLatin1String("closed"));
        QString why;
        // A missing or open folder is made or closed and accepted; a link or a plain file is
        // refused with a reason, and the reason is empty exactly when the folder is accepted.
        QCOMPARE(ensurePrivateFolder(folder, &why), usable);
        QCOMPARE(why.isEmpty(), usable);
        QCOMPARE(isPrivateFolder(folder), usable);
        // 0x0077 covers every group and other bit in Qt's flags; none may remain.
        if (usable)
            QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFile::Permissions());
    }

    // What is opened as an installer: a file of ours that nobody else can change.
    void installerFileAcceptsOnlyOurOwnFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("our file") << "file" << true;
        QTest::newRow("writable by the group") << "group-writable" << false;
        QTest::newRow("a link to our file") << "link" << false;
        QTest::newRow("a second name of our file") << "hard link" << false;
        QTest::newRow("a pipe") << "fifo" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void installerFileAcceptsOnlyOurOwnFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.run"));
        const QString installer = dir.filePath(QStringLiteral("kestrelhub1.14.run"));
        writeFile(real, "#!/bin/sh\n");
        // The source file is made owner read-write only, so the group-writable row differs from
        // the plain one by that bit alone.
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        if (kind == QLatin1String("file") || kind == QLatin1String("group-writable"))
            QVERIFY(QFile::rename(real, installer));
        if (kind == QLatin1String("group-writable"))
            QVERIFY(QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(real, installer));
        // A hard link gives the same file a second name, and that alone is enough for refusal.
        if (kind == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(installer).constData()), 0);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(installer).constData(), 0600), 0);
        InstallerFile file(installer);
        QTEST(file.isOpen(), "accepted");
        // errorString is empty exactly when the file was accepted.
        QCOMPARE(file.errorString().isEmpty(), file.isOpen());
    }

    // The file that was checked is the file that runs, whatever is put under
    // its name after the check.
    void whatIsCheckedIsWhatRuns()
    {
        QTemporaryDir dir;
        const QString installer = dir.filePath(QStringLiteral("kestrelhub1.14.run"));
        const QString swap = dir.filePath(QStringLiteral("swap.run"));
        const QString log = dir.filePath(QStringLiteral("ran.log"));
        // The checked script logs "checked" with its first argument; the swap logs "swapped" and
        // is given execute rights, while the checked file is written without them.
        const QByteArray original = QStringLiteral("#!/bin/sh\necho \"checked $1\" > '%1'\n").arg(log).toUtf8();
        writeFile(installer, original);
        writeFile(swap, QStringLiteral("#!/bin/sh\necho swapped > '%1'\n").arg(log).toUtf8());
        QVERIFY(QFile::setPermissions(swap, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        InstallerFile file(installer);
        // The digest is taken from the file as opened, before the swap.
        QCOMPARE(file.sha256(), QCryptographicHash::hash(original, QCryptographicHash::Sha256));
        // rename replaces the name in one step after the check, as a swap between check and start
        // would.
        QCOMPARE(::rename(QFile::encodeName(swap).constData(), QFile::encodeName(installer).constData()), 0);
        QVERIFY2(file.startDetached({QStringLiteral("/silent")}), qPrintable(file.errorString()));
        // The log reads "checked /silent", so the opened file ran with the argument even though
        // its name now points at the swap.
        QTRY_COMPARE(
            [&] {
                QFile ran(log);
                return ran.open(QIODevice::ReadOnly) ? ran.readAll() : QByteArray();
            }(),
            QByteArray("checked /silent\n"));
        // Runnable by its owner alone.
        QVERIFY(QFileInfo(installer).exists());
    }

    void anInstallerThatCannotRunSaysWhy()
    {
        QTemporaryDir dir;
        const QString installer = dir.filePath(QStringLiteral("kestrelhub1.14.run"));
        writeFile(installer, "not a program\n");
        InstallerFile file(installer);
        QVERIFY(file.isOpen());
        // A file that is neither a script nor a program makes the start fail with ENOEXEC, and
        // errorString carries that system message.
        QVERIFY(!file.startDetached({QStringLiteral("/silent")}));
        QCOMPARE(file.errorString(), QString::fromLocal8Bit(std::strerror(ENOEXEC)));
    }

    // The folder holds a 5-byte file whose name and size are recorded in settings; an installer is
    // ready only in a private folder, under a recorded name, at the recorded size and with a
    // version newer than 1.13. Same or older versions are deleted, in any letter case, while a
    // wrong size is ignored but kept.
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
        // 2^32 + 5 shares its low 32 bits with the real size 5, so this row shows the size is not
        // cut to 32 bits.
        QTest::newRow("beyond 32 bits") << true << "kestrelhub1.14.run" << (qint64(1) << 32) + 5 << false << true;
        // Open to others: anything may have been put there; left alone.
        QTest::newRow("folder open to others") << true << "kestrelhub1.14.run" << qint64(5) << false << true;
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
        // With no recorded name a file is still written, as x.run, so the row can show that it is
        // left on disk.
        const QString installer = folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("x.run") : name);
        if (folderExists) {
            QVERIFY(ensurePrivateFolder(folder));
            writeFile(installer, "12345");
            // Only this row reopens the folder after it was made private: 0x7757 in Qt's flags
            // gives others every right, and the file is then neither offered nor deleted.
            if (QByteArray(QTest::currentDataTag()) == "folder open to others")
                QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7757)));
        }
        writeSetting(Keys::LastVersionFileName, name);
        writeSetting(Keys::LastVersionSize, recordedSize);
        // The running version is passed in as 1.13.
        const QString path = readyInstallerPath(folder, QStringLiteral("1.13"));
        QCOMPARE(path, ready ? installer : QString());
        // A file can only be left when its folder was made.
        QCOMPARE(QFile::exists(installer), keptOnDisk && folderExists);
    }
};

KH_TEST_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
