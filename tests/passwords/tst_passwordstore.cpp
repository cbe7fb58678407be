/*
 * Tests the password store's parts on one SQLite file in a temporary directory, through the
 * default connection that initTestCase opens. init drops the store's table before each test, so
 * each test's first backend constructor recreates it, and the helpers insert raw rows, set
 * last_used and count rows on that same connection. The cipher tests fix TextCipher's format:
 * UTF-16 little-endian code units, zero-padded to whole AES blocks with at least one zero unit,
 * written as lowercase hex. Each _data function feeds the test of the same name, one row per case.
 */
#include "passwords/databasepasswordbackend.h"
#include "passwords/passwordmanager.h"
#include "passwords/serverkey.h"
#include "passwords/textcipher.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace
{

// CBC-AES128 of NIST SP 800-38A, F.2.1 and F.2.2.
const QByteArray NistKey = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray NistIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
// Four whole blocks, so encryptBlocks needs no padding and the two vectors compare byte for byte.
const QByteArray NistPlain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a"
                                                 "ae2d8a571e03ac9c9eb76fac45af8e51"
                                                 "30c81c46a35ce411e5fbc1191a0a52ef"
                                                 "f69f2445df4f9b17ad2b417be66c3710");
const QByteArray NistCipher = QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d"
                                                  "5086cb9b507219ee95db113a917678b2"
                                                  "73bed6b8e3c1743b7116e69e22229516"
                                                  "3ff1caa1681fac09120eca307586e1a7");

// Sets only these four fields; scheme and id stay at PasswordEntry's defaults unless a caller sets
// them, as savedFrom does.
PasswordEntry entry(const QString &host, const QString &user, const QString &password, const QByteArray &data)
{
    PasswordEntry e;
    e.host = host;
    e.username = user;
    e.password = password;
    e.data = data;
    return e;
}

// The ids are kept as QVariants, so a removed row's id can be looked for with contains.
QVariantList idsOf(const QVector<PasswordEntry> &entries)
{
    QVariantList ids;
    for (const PasswordEntry &e : entries)
        ids << e.id;
    return ids;
}

QStringList usernames(const QVector<PasswordEntry> &entries)
{
    QStringList names;
    for (const PasswordEntry &e : entries)
        names << e.username;
    return names;
}

// Counts rows straight from the table, without the backend's decryption. Gives -1 when the query
// fails, as it does when the table is missing.
int rowCount()
{
    QSqlQuery query(QStringLiteral("SELECT count(*) FROM autofill_encrypted"));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// The cipher layer, the server key, the form-value encoding and every
// statement of the store against a real SQLite file.
class TestPasswordStore : public QObject
{
    Q_OBJECT

private:
    // Holds the SQLite file for the whole run; QTemporaryDir removes the directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Built from the same passphrase that passphraseSetting expects as the default, so rows
    // written here also decrypt for a PasswordManager.
    const TextCipher m_cipher{QStringLiteral("quarzfield7391")};

    // Writes last_used directly, so the ordering tests use fixed values instead of the clock.
    static void setLastUsed(const QVariant &id, qint64 seconds)
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("UPDATE autofill_encrypted SET last_used=? WHERE id=?"));
        query.addBindValue(seconds);
        query.addBindValue(id);
        QVERIFY(query.exec());
    }

    // A row as given; a null scheme is what earlier versions left.
    static void insertRaw(const QString &server, const QString &user, const QString &password, const QString &data,
                          const QString &scheme = QString())
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO autofill_encrypted (server, username_encrypted, password_encrypted, "
                                     "data_encrypted, scheme, last_used) VALUES (?,?,?,?,?,1)"));
        query.addBindValue(server);
        query.addBindValue(user);
        query.addBindValue(password);
        query.addBindValue(data);
        // A null QString is bound as a typed SQL NULL rather than an empty string. A NULL scheme
        // is what the backend reads as https. last_used is fixed at 1 for every raw row.
        query.addBindValue(scheme.isNull() ? QVariant(QVariant::String) : QVariant(scheme));
        QVERIFY(query.exec());
    }

    // Gives non-empty form data "u=<user>&p=<password>", so each save adds a row instead of
    // falling under the one-row rule for entries without data.
    static PasswordEntry savedFrom(const QString &scheme, const QString &host, const QString &user,
                                   const QString &password)
    {
        PasswordEntry e = entry(host, user, password, QStringLiteral("u=%1&p=%2").arg(user, password).toUtf8());
        e.scheme = scheme;
        return e;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The default connection, which the backends, the helper queries and PasswordManager all
        // use because none of them names a connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("kestrelhub")));
        QVERIFY(db.open());
    }

    // Runs before every test function, so every test starts without the table and its first
    // backend creates it.
    void init() { QSqlQuery(QStringLiteral("DROP TABLE IF EXISTS autofill_encrypted")); }

    void nistVectors()
    {
        // Takes the key and IV as given, without the passphrase step, so the output can be checked
        // block for block.
        const TextCipher cipher(NistKey, NistIv);
        QCOMPARE(cipher.encryptBlocks(NistPlain).value_or(QByteArray()).toHex(), NistCipher.toHex());
        QCOMPARE(cipher.decryptBlocks(NistCipher).value_or(QByteArray()).toHex(), NistPlain.toHex());
        // No padding of its own: a partial block is refused, not padded.
        QVERIFY(!cipher.encryptBlocks(NistPlain.left(17)));
        QVERIFY(!cipher.decryptBlocks(NistCipher.left(31)));
    }

    // MD5 yields 16 bytes, exactly an AES-128 key.
    void keyIsMd5OfPassphrase()
    {
        QCOMPARE(TextCipher::keyFromPassphrase(QStringLiteral("quarzfield7391")),
                 QCryptographicHash::hash("quarzfield7391", QCryptographicHash::Md5));
    }

    // The hex length is twice the padded byte length, and each unit is 2 bytes. 7 units make 14
    // bytes, one block and 32 hex. 8 units make 16 bytes, which fill a block, so a whole zero
    // block follows and gives 64. 15 units make 30 bytes, padded to 32 and 64 hex. 16 units make
    // 32 bytes, padded to 48 and 96 hex.
    void ciphertextLength_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("hexLength");
        QTest::newRow("empty") << 0 << 32;
        QTest::newRow("7 units") << 7 << 32;
        QTest::newRow("8 units") << 8 << 64;
        QTest::newRow("15 units") << 15 << 64;
        QTest::newRow("16 units") << 16 << 96;
    }

    void ciphertextLength()
    {
        QFETCH(int, units);
        QFETCH(int, hexLength);
        const QString text(units, QLatin1Char('x'));
        const QString hex = m_cipher.encrypt(text);
        QCOMPARE(hex.size(), hexLength);
        QCOMPARE(hex, hex.toLower());
        QCOMPARE(m_cipher.decrypt(hex).value_or(QStringLiteral("<failed>")), text);
        // The plain block: the code units, then zeros up to the block's end.
        const QByteArray plain = m_cipher.decryptBlocks(QByteArray::fromHex(hex.toLatin1())).value_or(QByteArray());
        QCOMPARE(plain.size(), hexLength / 2);
        // Everything from byte units*2 on must be zero. For 7 units, that is bytes 14 and 15.
        QCOMPARE(plain.mid(units * 2), QByteArray(plain.size() - units * 2, '\0'));
    }

    // Covers multi-byte UTF-8, a surrogate pair and escape-prone characters, all of which must
    // come back unit for unit.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("alice@example.com");
        QTest::newRow("chinese") << QStringLiteral("张伟的密码");
        QTest::newRow("accents") << QStringLiteral("Zoë Ångström");
        QTest::newRow("outside the BMP") << QStringLiteral("key \U0001F511 lock");
        QTest::newRow("quotes and breaks") << QStringLiteral("a'b\"c\\d\ne");
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        QCOMPARE(m_cipher.decrypt(m_cipher.encrypt(text)).value_or(QStringLiteral("<failed>")), text);
        // Characters that are not hex digits are skipped while decoding.
        QString spaced = m_cipher.encrypt(text);
        // Inserted after the first two bytes' hex, so it splits no digit pair, and decryption
        // still gives the same text.
        spaced.insert(4, QLatin1String(" \n"));
        QCOMPARE(m_cipher.decrypt(spaced).value_or(QStringLiteral("<failed>")), text);
    }

    // No shared cipher state: threads encrypting at once get what one thread gets.
    void cipherIsReentrant()
    {
        // Repeating each text i % 7 + 1 times gives ciphertexts from one block ("text 0 " once, 14
        // bytes) up to eight ("text 63 " seven times, 112 bytes). The expected values come from a
        // single thread first.
        QStringList texts;
        QStringList expected;
        for (int i = 0; i < 64; ++i) {
            texts << QStringLiteral("text %1 ").arg(i).repeated(i % 7 + 1);
            expected << m_cipher.encrypt(texts.last());
        }
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        // Four threads each make 50 passes over the 64 texts, 12800 encrypt and decrypt pairs in
        // all. Each pair is checked against the single-threaded result.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int round = 0; round < 50; ++round) {
                    for (int i = 0; i < texts.size(); ++i) {
                        if (m_cipher.encrypt(texts.at(i)) != expected.at(i) ||
                            m_cipher.decrypt(expected.at(i)) != texts.at(i))
                            ++mismatches;
                    }
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(mismatches.load(), 0);
    }

    void undecryptableValues_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("not whole blocks") << QStringLiteral("abcdef");
        QTest::newRow("no hex at all") << QStringLiteral("not hex!");
        // A block that decrypts to a lone high surrogate followed by "A".
        QByteArray plain(16, '\0');
        plain[0] = char(0x00);
        plain[1] = char(0xd8);
        plain[2] = 'A';
        // Bytes 0 and 1 form one little-endian unit, 0xD800, followed by the unit for 'A'.
        QTest::newRow("lone surrogate") << QString::fromLatin1(
            m_cipher.encryptBlocks(plain).value_or(QByteArray()).toHex());
        // What the cipher writes always ends with zero padding in its last block.
        QTest::newRow("no zero at the end")
            << QString::fromLatin1(m_cipher.encryptBlocks(QByteArray(16, 'A')).value_or(QByteArray()).toHex());
        // Like sixteen 'A' bytes in the case above, which leave no zero unit, this is refused even
        // though it decrypts: the first block is all zeros, so padding shows up before the text,
        // while only a trailing run of zeros counts as padding.
        QTest::newRow("padding before the last block") << QString::fromLatin1(
            m_cipher.encryptBlocks(QByteArray(16, '\0') + QByteArray(14, 'A') + QByteArray(2, '\0'))
                .value_or(QByteArray())
                .toHex());
        // Values written under another passphrase.
        const TextCipher otherKey(QStringLiteral("another passphrase"));
        // The empty string is among them, so even its single padding block must be refused under
        // the wrong key.
        for (const char *text : {"", "alice", "alice@example.com", "user=alice&pass=s3cret&mail=a%40example.com"})
            QTest::newRow(qPrintable(QStringLiteral("another key: '%1'").arg(QLatin1String(text))))
                << otherKey.encrypt(QLatin1String(text));
    }

    void undecryptableValues()
    {
        QFETCH(QString, hex);
        QVERIFY(!m_cipher.decrypt(hex));
    }

    void serverKey_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("host") << QUrl(QStringLiteral("https://app.example.com/login?x=1")) << "app.example.com";
        QTest::newRow("explicit port") << QUrl(QStringLiteral("http://app.example.com:8080/"))
                                       << "app.example.com:8080";
        QTest::newRow("default port named") << QUrl(QStringLiteral("http://a.example:80/")) << "a.example:80";
        QTest::newRow("loopback") << QUrl(QStringLiteral("http://127.0.0.1:5173/signin")) << "127.0.0.1:5173";
        QTest::newRow("international host") << QUrl(QStringLiteral("https://xn--bcher-kva.de/")) << "bücher.de";
        QTest::newRow("empty host") << QUrl(QStringLiteral("file:///home/u/login.html")) << "file:///home/u/login.html";
        QTest::newRow("empty host with port") << QUrl(QStringLiteral("http://:81/")) << "http://:81/:81";
    }

    void serverKey()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, key);
        QCOMPARE(PasswordManager::createHost(url), key);
    }

    void formValueEncoding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        // The cases expect only letters, digits, '-', '.' and '_' to pass through unchanged. A
        // space becomes '+', and every other UTF-8 byte becomes %XX in upper-case hex, tilde
        // included: é is C3 A9, which becomes %C3%A9.
        QTest::newRow("plain") << "abcXYZ019-._" << QByteArray("abcXYZ019-._");
        QTest::newRow("space") << "a b" << QByteArray("a+b");
        QTest::newRow("tilde") << "a~b" << QByteArray("a%7Eb");
        QTest::newRow("reserved") << "a&b=c+d%" << QByteArray("a%26b%3Dc%2Bd%25");
        QTest::newRow("marks") << "!*'()" << QByteArray("%21%2A%27%28%29");
        QTest::newRow("non-ascii") << QStringLiteral("é") << QByteArray("%C3%A9");
    }

    void formValueEncoding()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(PasswordManager::urlEncodePassword(value), encoded);
    }

    void createsTableAndIndex()
    {
        // Constructing the backend is what creates the table and its index on server.
        DatabasePasswordBackend backend(m_cipher);
        QVERIFY(QSqlDatabase::database().tables().contains(QStringLiteral("autofill_encrypted")));
        QSqlQuery index(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='autofillEncryptedServer'"));
        QVERIFY(index.next());
        QCOMPARE(index.value(0).toString(),
                 QStringLiteral("CREATE INDEX autofillEncryptedServer ON autofill_encrypted(server ASC)"));
        // A second backend finds the table and leaves the rows alone.
        backend.addEntry(entry("a.example", "u", "p", "u=u&p=p"));
        // A second constructor over the existing table must neither drop nor clear it, so the row
        // added through the first one stays.
        DatabasePasswordBackend again(m_cipher);
        QCOMPARE(rowCount(), 1);
    }

    void storedValuesAreEncrypted()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example", "alice", "s3cret", "user=alice&pass=s3cret"));
        QSqlQuery query(QStringLiteral(
            "SELECT server, username_encrypted, password_encrypted, data_encrypted FROM autofill_encrypted"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("a.example"));
        // The column must equal a fresh encrypt of the same text, so encryption under one cipher
        // is deterministic.
        QCOMPARE(query.value(1).toString(), m_cipher.encrypt(QStringLiteral("alice")));
        QCOMPARE(query.value(2).toString(), m_cipher.encrypt(QStringLiteral("s3cret")));
        // data_encrypted is read back as bytes and decoded as UTF-8, then compared as the same hex
        // text.
        QCOMPARE(QString::fromUtf8(query.value(3).toByteArray()),
                 m_cipher.encrypt(QStringLiteral("user=alice&pass=s3cret")));
    }

    // Entries without form data are kept one per server, so three such saves over two servers
    // leave two rows. Which username the a.example row keeps is not checked.
    void entriesWithoutDataOnePerServer()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example", "first", "p1", {}));
        backend.addEntry(entry("a.example", "second", "p2", {}));
        backend.addEntry(entry("b.example", "third", "p3", {}));
        QCOMPARE(rowCount(), 2);
        // With form data a second row for the server is always added.
        backend.addEntry(entry("a.example", "fourth", "p4", "u=fourth"));
        backend.addEntry(entry("a.example", "fifth", "p5", "u=fifth"));
        QCOMPARE(rowCount(), 4);
        const QVector<PasswordEntry> found = backend.entriesFor(QUrl(QStringLiteral("https://a.example/login")));
        // Three for a.example: its single row without data, plus fourth and fifth. The b.example
        // row is not returned.
        QCOMPARE(found.size(), 3);
        for (const PasswordEntry &e : found) {
            QCOMPARE(e.host, QStringLiteral("a.example"));
            QVERIFY(e.id.isValid());
        }
        QVERIFY(usernames(found).contains(QStringLiteral("fourth")));
    }

    void mostRecentlyUsedFirst()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example:8443", "old", "p1", "u=old"));
        backend.addEntry(entry("a.example:8443", "new", "p2", "u=new"));
        QVector<PasswordEntry> found = backend.entriesFor(QUrl(QStringLiteral("https://a.example:8443/")));
        QCOMPARE(found.size(), 2);
        const PasswordEntry old = found.at(usernames(found).indexOf(QStringLiteral("old")));
        const PasswordEntry recent = found.at(usernames(found).indexOf(QStringLiteral("new")));
        // With fixed times the order is certain: the newest last_used comes first, so new (2000)
        // comes before old (1000).
        setLastUsed(old.id, 1000);
        setLastUsed(recent.id, 2000);
        QCOMPARE(usernames(backend.entriesFor(QUrl(QStringLiteral("https://a.example:8443/x")))),
                 (QStringList{"new", "old"}));

        PasswordEntry used = old;
        // markUsed gives old a last_used later than 2000, which moves it to the front, and its
        // form data comes back intact.
        backend.markUsed(used);
        found = backend.entriesFor(QUrl(QStringLiteral("https://a.example:8443/x")));
        QCOMPARE(usernames(found), (QStringList{"old", "new"}));
        QCOMPARE(found.first().data, QByteArray("u=old"));
        // Without the port it is another server.
        QVERIFY(backend.entriesFor(QUrl(QStringLiteral("https://a.example/"))).isEmpty());
    }

    void updateForms()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example", "one", "p1", "u=one&p=p1"));
        backend.addEntry(entry("a.example", "two", "p2", "u=two&p=p2"));
        backend.addEntry(entry("b.example", "other", "p3", "u=other"));

        // With form data: that row only.
        PasswordEntry two = backend.entriesFor(QUrl(QStringLiteral("https://a.example/")))
                                .at(usernames(backend.entriesFor(QUrl(QStringLiteral("https://a.example/"))))
                                        .indexOf(QStringLiteral("two")));
        // The index is found in a second lookup, so both entriesFor calls must return the same
        // order. two keeps its id, so only its row is updated.
        two.password = QStringLiteral("p2-new");
        two.data = "u=two&p=p2-new";
        QVERIFY(backend.updateEntry(two));
        QVector<PasswordEntry> all = backend.allEntries();
        QCOMPARE(all.size(), 3);
        for (const PasswordEntry &e : all) {
            if (e.username == QLatin1String("two")) {
                QVERIFY(e.password == QLatin1String("p2-new"));
                QCOMPARE(e.data, QByteArray("u=two&p=p2-new"));
            } else {
                QVERIFY(!e.password.endsWith(QLatin1String("-new")));
            }
        }

        // Without form data: every row of that server, and no other.
        PasswordEntry whole = entry("a.example", "same", "shared", {});
        // entry() sets no id and this one has no form data, so every a.example row, both one and
        // two, gets this username and password, while b.example keeps other.
        QVERIFY(backend.updateEntry(whole));
        all = backend.allEntries();
        for (const PasswordEntry &e : all) {
            if (e.host == QLatin1String("a.example")) {
                QCOMPARE(e.username, QStringLiteral("same"));
                QVERIFY(e.password == QLatin1String("shared"));
            } else {
                QCOMPARE(e.username, QStringLiteral("other"));
            }
        }
    }

    void internalServerRow()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("kestrelhub.internal", "sync", "token", "k=v"));
        backend.addEntry(entry("a.example", "visible", "p", "u=visible"));
        // allEntries leaves out rows under the internal server key.
        QCOMPARE(usernames(backend.allEntries()), QStringList{"visible"});
        // Looked up by its own key it is there.
        const QVector<PasswordEntry> internal = backend.entriesFor(QUrl(QStringLiteral("kestrelhub.internal")));
        // Given without a scheme, the internal key parses as a relative URL with no host, so
        // createHost falls back to the whole URL string, which equals the row's server key.
        QCOMPARE(usernames(internal), QStringList{"sync"});
        // removeAllEntries also deletes the hidden row, so the count reaches 0.
        backend.removeAllEntries();
        QCOMPARE(rowCount(), 0);
    }

    void removeEntry()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example", "gone", "p", "u=gone"));
        backend.addEntry(entry("a.example", "kept", "p", "u=kept"));
        const QVector<PasswordEntry> all = backend.allEntries();
        // Removal goes by the listed entry's id, not by its server, so the other a.example row
        // stays.
        backend.removeEntry(all.at(usernames(all).indexOf(QStringLiteral("gone"))));
        QCOMPARE(usernames(backend.allEntries()), QStringList{"kept"});
    }

    // Rows that do not decrypt are listed (so they can be removed) but never
    // looked up for a page.
    void undecryptableRowsAreListedNotFilled()
    {
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example", "good", "p", "u=good"));
        // fine is a valid one-block ciphertext. Each raw row below breaks exactly one column: a
        // username that is not hex, a password cut to 15 bytes, a lone surrogate, data "abc", and
        // a username under another key.
        const QString fine = m_cipher.encrypt(QStringLiteral("x"));
        QByteArray lone(16, '\0');
        // A high byte 1 makes unit 0 equal 0xDC00, a lone low surrogate.
        lone[1] = char(0xdc);
        const QString surrogate = QString::fromLatin1(m_cipher.encryptBlocks(lone).value_or(QByteArray()).toHex());
        const TextCipher otherKey(QStringLiteral("another passphrase"));
        insertRaw(QStringLiteral("a.example"), QStringLiteral("zz-not-hex"), fine, fine);
        insertRaw(QStringLiteral("a.example"), fine, fine.left(30), fine);
        insertRaw(QStringLiteral("a.example"), fine, surrogate, fine);
        insertRaw(QStringLiteral("a.example"), fine, fine, QStringLiteral("abc"));
        insertRaw(QStringLiteral("a.example"), otherKey.encrypt(QStringLiteral("x")), fine, fine);

        const QVector<PasswordEntry> all = backend.allEntries();
        // The good row plus five broken ones are all listed, each with a valid id. Only good is
        // readable, and the broken ones have their decrypted fields left empty.
        QCOMPARE(all.size(), 6);
        for (const PasswordEntry &e : all) {
            QCOMPARE(e.host, QStringLiteral("a.example"));
            QVERIFY(e.id.isValid());
            QCOMPARE(e.readable, e.username == QLatin1String("good"));
            if (!e.readable)
                QVERIFY(e.username.isEmpty() && e.password.isEmpty() && e.data.isEmpty());
        }
        QCOMPARE(usernames(backend.entriesFor(QUrl(QStringLiteral("https://a.example/")))), QStringList{"good"});
        // Listing deletes nothing; each can be removed by itself.
        QCOMPARE(rowCount(), 6);
        // Whichever listed row sits at index 3 can be removed by its id, whether it is readable or
        // not.
        backend.removeEntry(all.at(3));
        QCOMPARE(rowCount(), 5);
        QVERIFY(!idsOf(backend.allEntries()).contains(all.at(3).id));
    }

    // A login saved for a server and scheme that has a row which cannot be
    // decrypted takes that row's place instead of being added beside it.
    void savingReplacesUnreadableRow_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("with form data") << QByteArray("u=alice&p=new");
        QTest::newRow("without form data") << QByteArray();
    }

    void savingReplacesUnreadableRow()
    {
        QFETCH(QByteArray, data);
        DatabasePasswordBackend backend(m_cipher);
        const TextCipher otherKey(QStringLiteral("another passphrase"));
        const QString garbage = otherKey.encrypt(QStringLiteral("alice"));
        // Three unreadable rows: a.example with a NULL scheme, which counts as https; a.example
        // with http; and b.example with NULL.
        insertRaw(QStringLiteral("a.example"), garbage, garbage, garbage);
        insertRaw(QStringLiteral("a.example"), garbage, garbage, garbage, QStringLiteral("http"));
        insertRaw(QStringLiteral("b.example"), garbage, garbage, garbage);
        // The test takes before.first() to be the first row inserted, the NULL-scheme a.example
        // row.
        const QVector<PasswordEntry> before = backend.allEntries();

        PasswordEntry login = entry("a.example", "alice", "new", data);
        login.scheme = QStringLiteral("https");
        backend.addEntry(login);
        // Still three rows: the https save reused the unreadable NULL-scheme a.example row,
        // keeping its id, instead of inserting a new one.
        QCOMPARE(rowCount(), 3);
        const QVector<PasswordEntry> found = backend.entriesFor(QUrl(QStringLiteral("https://a.example/")));
        QCOMPARE(usernames(found), QStringList{"alice"});
        QCOMPARE(found.first().id, before.first().id);
        QVERIFY(found.first().password == QLatin1String("new"));
        QCOMPARE(found.first().data, data);
        // The other scheme's and the other server's rows are left as they were.
        for (const PasswordEntry &e : backend.allEntries())
            QCOMPARE(e.readable, e.id == before.first().id);

        // Saved again, the login is found and nothing more is added.
        backend.addEntry(login);
        // A second identical save adds a fourth row when it has form data. Without form data, the
        // one-row rule per server and scheme keeps the count at three.
        QCOMPARE(rowCount(), data.isEmpty() ? 3 : 4);
    }

    // A table written before logins kept their scheme is upgraded where it
    // is, and its logins count as saved from https pages.
    void olderTableIsUpgradedInPlace()
    {
        QFile fixture(QStringLiteral(KH_SOURCE_DIR "/tests/passwords/data/autofill-before-schemes.sql"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // Each non-empty line not starting with -- is run as one whole statement, so every
        // statement in the fixture must fit on a single line.
        for (const QByteArray &line : fixture.readAll().split('\n')) {
            if (!line.isEmpty() && !line.startsWith("--"))
                QVERIFY2(QSqlQuery().exec(QString::fromUtf8(line)), line.constData());
        }
        // The fixture's table has no scheme column until a backend opens it.
        QVERIFY(
            !QSqlDatabase::database().record(QStringLiteral("autofill_encrypted")).contains(QStringLiteral("scheme")));

        DatabasePasswordBackend backend(m_cipher);
        QVERIFY(
            QSqlDatabase::database().record(QStringLiteral("autofill_encrypted")).contains(QStringLiteral("scheme")));
        QCOMPARE(rowCount(), 3);
        // The added column stays NULL in all three rows; the upgrade writes no value into them.
        QSqlQuery nulls(QStringLiteral("SELECT count(*) FROM autofill_encrypted WHERE scheme IS NULL"));
        QVERIFY(nulls.next());
        QCOMPARE(nulls.value(0).toInt(), 3);

        const QVector<PasswordEntry> secure = backend.entriesFor(QUrl(QStringLiteral("https://secure.example/login")));
        QCOMPARE(usernames(secure), QStringList{"alice"});
        QVERIFY(secure.first().password == QLatin1String("s3cret"));
        QCOMPARE(secure.first().data, QByteArray("user=alice&pass=s3cret"));
        // A NULL scheme reads as https: both logins are found from https pages and neither from
        // the http pages below.
        QCOMPARE(usernames(backend.entriesFor(QUrl(QStringLiteral("https://127.0.0.1:8443/")))), QStringList{"bob"});
        QVERIFY(backend.entriesFor(QUrl(QStringLiteral("http://secure.example/login"))).isEmpty());
        QVERIFY(backend.entriesFor(QUrl(QStringLiteral("http://127.0.0.1:8443/"))).isEmpty());
        const QVector<PasswordEntry> all = backend.allEntries();
        QCOMPARE(all.size(), 3);
        // allEntries reports a NULL scheme as https.
        for (const PasswordEntry &e : all)
            QCOMPARE(e.scheme, QStringLiteral("https"));
        // carol's row was written under another passphrase.
        QCOMPARE(all.at(2).readable, false);

        // Opened again, the upgraded table is left as it is.
        DatabasePasswordBackend again(m_cipher);
        // A second constructor over the upgraded table changes nothing.
        QCOMPARE(rowCount(), 3);
        QCOMPARE(usernames(again.entriesFor(QUrl(QStringLiteral("https://secure.example/")))), QStringList{"alice"});
    }

    void loginsServeOnlyTheirScheme_data()
    {
        QTest::addColumn<QString>("scheme"); // empty: a row of an earlier version
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::newRow("https on https") << "https"
                                        << "https://a.example/login" << true;
        QTest::newRow("https on http") << "https"
                                       << "http://a.example/login" << false;
        QTest::newRow("http on http") << "http"
                                      << "http://a.example/login" << true;
        QTest::newRow("http on https") << "http"
                                       << "https://a.example/login" << false;
        QTest::newRow("older row on https") << ""
                                            << "https://a.example/login" << true;
        QTest::newRow("older row on http") << ""
                                           << "http://a.example/login" << false;
        // Scheme matching ignores case, so a row saved as HTTP serves an http page.
        QTest::newRow("upper-case scheme") << "HTTP"
                                           << "http://a.example/" << true;
    }

    void loginsServeOnlyTheirScheme()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, page);
        QFETCH(bool, found);
        DatabasePasswordBackend backend(m_cipher);
        // An empty scheme is written raw as NULL, the only way to get a row without a scheme. The
        // other rows go through addEntry with form data.
        if (scheme.isEmpty()) {
            insertRaw(QStringLiteral("a.example"), m_cipher.encrypt(QStringLiteral("alice")),
                      m_cipher.encrypt(QStringLiteral("p")), m_cipher.encrypt(QStringLiteral("u=alice")));
        } else {
            backend.addEntry(
                savedFrom(scheme, QStringLiteral("a.example"), QStringLiteral("alice"), QStringLiteral("p")));
        }
        QCOMPARE(backend.entriesFor(QUrl(page)).size(), found ? 1 : 0);
    }

    // The same server over http and https: two logins that never touch each other.
    void schemesOfOneServerStayApart()
    {
        DatabasePasswordBackend backend(m_cipher);
        const QUrl secure(QStringLiteral("https://127.0.0.1:8443/signin"));
        const QUrl plain(QStringLiteral("http://127.0.0.1:8443/signin"));
        backend.addEntry(savedFrom(QStringLiteral("https"), QStringLiteral("127.0.0.1:8443"), QStringLiteral("alice"),
                                   QStringLiteral("secure")));
        // One entry without form data per server and scheme: the http one is added.
        PasswordEntry noData = entry("127.0.0.1:8443", "mallory", "plain", {});
        noData.scheme = QStringLiteral("http");
        backend.addEntry(noData);
        QCOMPARE(rowCount(), 2);
        QCOMPARE(usernames(backend.entriesFor(plain)), QStringList{"mallory"});

        // Updating every row of the server without form data changes only its scheme's rows.
        noData.username = QStringLiteral("alice");
        noData.password = QStringLiteral("replaced");
        // noData still has no id and no data, so this updates every http row of the server, while
        // the https row keeps its password and scheme.
        QVERIFY(backend.updateEntry(noData));
        const QVector<PasswordEntry> secureEntries = backend.entriesFor(secure);
        QCOMPARE(usernames(secureEntries), QStringList{"alice"});
        QVERIFY(secureEntries.first().password == QLatin1String("secure"));
        QCOMPARE(secureEntries.first().scheme, QStringLiteral("https"));
        QVERIFY(backend.entriesFor(plain).first().password == QLatin1String("replaced"));
    }

    void missingTable()
    {
        DatabasePasswordBackend backend(m_cipher);
        // Dropped under a live backend, so every call below must cope with the missing table and
        // return empty or false.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE autofill_encrypted")));
        QVERIFY(backend.allEntries().isEmpty());
        QVERIFY(backend.entriesFor(QUrl(QStringLiteral("http://a.example/"))).isEmpty());
        backend.addEntry(entry("a.example", "u", "p", {}));
        backend.addEntry(entry("a.example", "u", "p", "u=u"));
        PasswordEntry e = entry("a.example", "u", "p", "u=u");
        e.id = 1;
        QVERIFY(!backend.updateEntry(e));
        backend.markUsed(e);
        backend.removeEntry(e);
        backend.removeAllEntries();
        // None of the calls above recreates the table.
        QVERIFY(!QSqlDatabase::database().tables().contains(QStringLiteral("autofill_encrypted")));
    }

    void passphraseSetting()
    {
        // The default keeps the stored values of earlier versions readable;
        // another passphrase gives another key.
        QCOMPARE(readSetting(Keys::PasswordStorePassphrase).toString(), QStringLiteral("quarzfield7391"));
        DatabasePasswordBackend backend(m_cipher);
        backend.addEntry(entry("a.example", "alice", "p", "u=alice"));
        // PasswordManager builds its cipher from the setting when it is constructed, so the row
        // written with m_cipher reads back.
        PasswordManager manager(nullptr);
        QCOMPARE(usernames(manager.allEntries()), QStringList{"alice"});
        writeSetting(Keys::PasswordStorePassphrase, QStringLiteral("another passphrase"));
        // Made after the change, this manager derives another key. The row no longer decrypts, so
        // it is listed, if at all, without its username.
        PasswordManager other(nullptr);
        QVERIFY(!usernames(other.allEntries()).contains(QStringLiteral("alice")));
        // Restores the default passphrase, so tests that run after this one see it.
        writeSetting(Keys::PasswordStorePassphrase, QStringLiteral("quarzfield7391"));
    }
};

KH_TEST_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
