/*
 * Data-driven checks of three popup helpers. splitTitle turns a "sender:text" title into a title
 * plus a generated content line, but only when no content is given. safeIcon keeps http(s) URLs
 * that have a host and data URLs of images under a size limit. fillTemplate HTML-escapes every
 * value it inserts and replaces placeholders in a single pass. Each _data slot declares named
 * columns, and its test slot reads them back by those names through QFETCH.
 */
#include "notify/popupcontent.h"
#include "testenvironment.h"

using namespace PopupContent;

class TestPopupContent : public QObject
{
    Q_OBJECT

private slots:
    void splitTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownContent");
        // The text before the first colon names the sender in the content line, and the text after
        // it becomes the title.
        QTest::newRow("sender and text") << "Alice:New comment"
                                         << ""
                                         << "New comment"
                                         << "The message from Alice";
        // Only the first two colon-separated parts are used; "c" is dropped and does not reach
        // either text.
        QTest::newRow("extra parts dropped") << "a:b:c"
                                             << ""
                                             << "b"
                                             << "The message from a";
        // A non-empty content leaves both texts untouched, so the title keeps its colon.
        QTest::newRow("content given") << "Alice:New comment"
                                       << "Hi"
                                       << "Alice:New comment"
                                       << "Hi";
        // Without a colon the title passes through and the content stays empty.
        QTest::newRow("no colon") << "New comment"
                                  << ""
                                  << "New comment"
                                  << "";
        // An empty sender still produces the content line, which then ends in a bare space.
        QTest::newRow("empty parts kept") << ":x"
                                          << ""
                                          << "x"
                                          << "The message from ";
        // A trailing colon gives an empty title but still names the sender.
        QTest::newRow("trailing colon") << "Bob:"
                                        << ""
                                        << ""
                                        << "The message from Bob";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void splitTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownContent);
        const Texts texts = PopupContent::splitTitle(title, content);
        QCOMPARE(texts.title, shownTitle);
        QCOMPARE(texts.content, shownContent);
    }

    void icon_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("kept");
        QTest::newRow("https") << "https://cdn.example.invalid/a.png" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/a.png?x=1&y=2" << true;
        QTest::newRow("data image") << "data:image/png;base64,iVBORw0KGgo=" << true;
        QTest::newRow("data image upper case") << "DATA:image/svg+xml;utf8,<svg/>" << true;
        QTest::newRow("data html") << "data:text/html,<script>alert(1)</script>" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/html/index.html" << false;
        QTest::newRow("relative") << "/images/a.png" << false;
        QTest::newRow("http without host") << "http:a.png" << false;
        QTest::newRow("empty") << "" << false;
        // Over two million characters of image data is rejected, so the size limit lies below that
        // length.
        QTest::newRow("huge data image") << "data:image/png;base64," + QString(2 * 1024 * 1024, QLatin1Char('A'))
                                         << false;
    }
    void icon()
    {
        QFETCH(QString, icon);
        QFETCH(bool, kept);
        // A rejected icon comes back as an empty string, not as the input.
        QCOMPARE(safeIcon(icon), kept ? icon : QString());
    }

    void fillEscapesEveryValue()
    {
        // Placeholders occur twice in the template and also inside the values. Every occurrence in
        // the template is replaced, but "@content" and "@img" inside inserted text stay literal,
        // because inserted text is not scanned again.
        const QString page = fillTemplate(QStringLiteral("<img src=\"@img\"><p>@title</p><p>@content</p>@title"),
                                          QStringLiteral("https://x.invalid/a.png?a=1&b=\"2\""),
                                          QStringLiteral("<script>alert('t')</script>@content"),
                                          QStringLiteral("a & b <b>bold</b> @img"));
        // In the URL, & and double quotes become entities; single quotes in the title are left as
        // they are.
        QCOMPARE(page, QStringLiteral("<img src=\"https://x.invalid/a.png?a=1&amp;b=&quot;2&quot;\">"
                                      "<p>&lt;script&gt;alert('t')&lt;/script&gt;@content</p>"
                                      "<p>a &amp; b &lt;b&gt;bold&lt;/b&gt; @img</p>"
                                      "&lt;script&gt;alert('t')&lt;/script&gt;@content"));
    }

    void fillDropsAnUnsafeIcon()
    {
        // An icon that safeIcon rejects leaves the src attribute empty rather than carrying the
        // URL.
        QCOMPARE(fillTemplate(QStringLiteral("<img src=\"@img\">"), QStringLiteral("file:///etc/passwd"), {}, {}),
                 QStringLiteral("<img src=\"\">"));
    }

    void fillCutsHugeTexts()
    {
        // One million '<' characters would grow to four million characters as "&lt;". A page under
        // 16 KiB therefore proves that both texts are cut.
        const QString huge(1024 * 1024, QLatin1Char('<'));
        const QString page = fillTemplate(QStringLiteral("@title|@content"), {}, huge, huge);
        QVERIFY(page.size() < 16 * 1024);
        QVERIFY(page.startsWith(QLatin1String("&lt;&lt;")));
        // No raw '<' survives the cut, so every character that is kept was escaped.
        QVERIFY(!page.contains(QLatin1Char('<')));
    }
};

KH_TEST_MAIN(TestPopupContent)
#include "tst_popupcontent.moc"
