/*
 * Checks the compiled-in resource tree. Each listed image must open at its square size with
 * something drawn on its centre row, and the two tray icons must differ. The notification sound
 * must be a WAVE file, the web channel script must match the copy in the linked Qt library, and
 * the built-in settings file must hold exactly the update address from the build configuration.
 * The last tests load both Chinese catalogues, look up sample Qt texts, and walk the source .ts
 * file, collecting every unfinished, empty, placeholder-losing or not-yet-compiled message into
 * one failure report.
 */
#include "settings/buildconfig.h"
#include "testenvironment.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>
#include <QWebChannel>
#include <QXmlStreamReader>

// The compiled-in resource tree: every path the program loads is there and
// usable, and the Chinese translation has no message left to do.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    // The size column is both the expected width and height, since every image listed here is
    // square.
    void imageLoadsAtItsSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");

        const int toolbar = 32;
        const int app = 128;
        const int large = 48;
        const struct {
            const char *path;
            int size;
        } images[] = {
            {":/images/windowstrayicon/windowsWhite.png", app},
            {":/images/windowstrayicon/windowsBlue.png", app},
            {":/images/toolbar/defaulticon.png", toolbar},
            {":/images/toolbar/view-refresh.png", toolbar},
            {":/images/toolbar/process-stop.png", toolbar},
            {":/images/toolbar/navigation-supermenu.png", toolbar},
            {":/images/toolbar/go-previous.png", toolbar},
            {":/images/toolbar/go-next.png", toolbar},
            {":/images/toolbar/closetab.png", toolbar},
            {":/images/singout.png", toolbar},
            {":/images/file_48px.png", large},
            {":/images/screenshot/save_48px.png", large},
            {":/images/screenshot/rectangle_stroked_48px.png", large},
            {":/images/screenshot/line_blue_48px.png", large},
            {":/images/screenshot/ellipse_stroked_48px.png", large},
            {":/images/screenshot/delete_sign_48px.png", large},
            {":/images/screenshot/checkmark_48px.png", large},
            {":/images/preferences/preferences-desktop.png", large},
            {":/images/preferences/preferences-privacy.png", large},
            {":/images/preferences/preferences-password.png", large},
            {":/images/preferences/mail-inbox.png", large},
            {":/images/preferences/applications-webbrowsers.png", large},
            {":/images/preferences/applications-system.png", large},
            {":/images/preferences/applications-fonts.png", large},
            {":/icons/update.png", large},
        };
        // Each row is named by its resource path, so a failing row names the file.
        for (const auto &image : images)
            QTest::newRow(image.path) << QString::fromLatin1(image.path) << image.size;
    }

    void imageLoadsAtItsSize()
    {
        QFETCH(QString, path);
        QFETCH(int, size);

        const QImage image(path);
        // QImage is null when the file is absent or cannot be decoded, and the path goes into the
        // failure message.
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        // Not an empty canvas: the centre row crosses some drawing.
        bool drawn = false;
        // Scans the middle row left to right and stops at the first pixel with any opacity. A 32 x
        // 32 icon, for example, is read along row 16.
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, image.height() / 2)) > 0;
        QVERIFY(drawn);
    }

    void unreadTrayIconDiffersFromNormal()
    {
        const QImage normal(QStringLiteral(":/images/windowstrayicon/windowsWhite.png"));
        const QImage unread(QStringLiteral(":/images/windowstrayicon/windowsBlue.png"));
        // Both images are converted to one format first, so only a difference in pixels, not in
        // stored format, makes them unequal.
        QVERIFY(normal.convertToFormat(QImage::Format_ARGB32) != unread.convertToFormat(QImage::Format_ARGB32));
    }

    void notificationSoundIsWave()
    {
        QFile sound(QStringLiteral(":/html/Messaging.wav"));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        // The first 12 bytes are "RIFF", a four-byte size field and "WAVE", so bytes 8 to 11 carry
        // the form type.
        const QByteArray header = sound.read(12);
        QVERIFY(header.startsWith("RIFF"));
        QCOMPARE(header.mid(8, 4), QByteArray("WAVE"));
        // More than 1000 bytes rules out a file that is little more than its header.
        QVERIFY(sound.size() > 1000);
    }

    void webChannelClientIsTheLinkedQtOne()
    {
        QFile script(QStringLiteral(":/html/qwebchannel.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        QVERIFY(text.contains("QWebChannel"));

        // The same bytes as the client inside the WebChannel library we link.
        QCOMPARE(QWebChannel::staticMetaObject.className(), "QWebChannel");
        // The reference copy sits under the resource prefix of the linked WebChannel library,
        // which the meta-object check above ties the test to.
        QFile linked(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QVERIFY(linked.open(QIODevice::ReadOnly));
        // Byte-for-byte equality, so any edit to the bundled script fails here.
        QCOMPARE(text, linked.readAll());
    }

    void builtInSettingsNameTheAppcast()
    {
        const QString path = QStringLiteral(":/resource/setting.ini");
        // The build macro and the path literal are joined at compile time into one address.
        const QString address = QStringLiteral(KH_BUILD_CONTENT_URL "/windows/570.xml");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must be exactly one [Update] section with one key, written as "key = value" and
        // ending in a newline.
        const QString expected = QStringLiteral("[Update]\nupdateSvrAddr = ") + address + QLatin1Char('\n');
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);

        // Parsing with QSettings shows that an INI reader gets the same value despite the spaces
        // around "=".
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::NoError);
        const QString read = settings.value(QStringLiteral("Update/updateSvrAddr")).toString();
        // Checked on its own first, so a failure prints the value actually read.
        QVERIFY2(read.endsWith(QLatin1String("/windows/570.xml")), qPrintable(read));
        QCOMPARE(read, address);
    }

    void catalogueLoads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("qt") << QStringLiteral(":/resource/qt_zh_CN.qm");
        QTest::newRow("app") << QStringLiteral(":/resource/app_zh_CN.qm");
    }

    void catalogueLoads()
    {
        QFETCH(QString, path);
        QVERIFY(QFile::exists(path));
        QTranslator translator;
        // load returns false when the file is missing or is not a catalogue, and the path goes
        // into the message.
        QVERIFY2(translator.load(path), qPrintable(path));
    }

    // Debian's own qt_zh_CN.qm only points at module files, which a translator
    // cannot follow inside a resource; ours must carry the texts themselves.
    void qtCatalogueCarriesModuleTexts_data()
    {
        // Each row gives a context, its English source and the text the compiled Qt catalogue must
        // return. The rows are drawn from both the base and the multimedia module.
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("qtbase button") << "QPlatformTheme"
                                       << "OK" << QString::fromUtf8("确定");
        QTest::newRow("qtbase dialog") << "QProgressDialog"
                                       << "Cancel" << QString::fromUtf8("取消");
        QTest::newRow("qtmultimedia") << "MFPlayerSession"
                                      << "Unsupported media, a codec is missing."
                                      << QString::fromUtf8("不支持的媒体，缺少编解码器。");
    }

    void qtCatalogueCarriesModuleTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/resource/qt_zh_CN.qm")));
        // The context is passed as Latin-1 and the source as UTF-8, which suits the plain ASCII
        // contexts and sources in the rows.
        QCOMPARE(translator.translate(context.toLatin1().constData(), source.toUtf8().constData()), expected);
    }

    // The source catalogue is complete, and the compiled one carries its texts.
    void sourceTranslationIsComplete()
    {
        // The .ts file comes from the source tree while the .qm comes from the resources, and the
        // two must agree.
        QFile file(QStringLiteral(KH_SOURCE_DIR "/translations/app_zh_CN.ts"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QTranslator compiled;
        QVERIFY(compiled.load(QStringLiteral(":/resource/app_zh_CN.qm")));

        // Matches numbered markers such as %1 or %L2, and the plural marker %n.
        const QRegularExpression placeholder(QStringLiteral("%L?\\d+|%n"));
        QStringList problems;
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        QString comment;
        // context, source, comment and numerus carry state from one start element to the next.
        // Each <message> resets the last three so one message's values cannot leak into the next.
        bool numerus = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("TS")) {
                QCOMPARE(xml.attributes().value(QLatin1String("language")).toString(), QStringLiteral("zh_CN"));
            } else if (xml.name() == QLatin1String("name")) {
                // A context's <name> applies to every message that follows until the next
                // context's name.
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                source.clear();
                comment.clear();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // A type attribute marks a translation as unfinished or otherwise not final. Only
                // an untyped translation counts as done.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // A plural message keeps its forms in <numerusform> children.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // Labels each problem with its context and quoted source, for example Dialog:
                // "Save %1".
                const QString where = context + QLatin1String(": \"") + source + QLatin1Char('"');
                if (type == QLatin1String("unfinished"))
                    problems << QLatin1String("unfinished ") + where;
                else if (type.isEmpty() && text.trimmed().isEmpty())
                    problems << QLatin1String("empty ") + where;
                // Only untyped translations go on to the placeholder and compiled-catalogue
                // checks.
                if (!type.isEmpty())
                    continue;
                // Each marker in the source must appear somewhere in the translation. For "%1 of
                // %n", both "%1" and "%n" are looked up.
                auto it = placeholder.globalMatch(source);
                while (it.hasNext()) {
                    const QString mark = it.next().captured();
                    if (!text.contains(mark))
                        problems << QLatin1String("translation lacks ") + mark + QLatin1String(" in ") + where;
                }
                // The comment is passed as disambiguation only when present, so messages with the
                // same source in one context are told apart.
                const QString shipped = compiled.translate(context.toUtf8().constData(), source.toUtf8().constData(),
                                                           comment.isEmpty() ? nullptr : comment.toUtf8().constData());
                // Plural messages are skipped here, because their text joins all forms and cannot
                // equal the single string translate returns without a count.
                if (!numerus && shipped != text)
                    problems << QLatin1String("not in app_zh_CN.qm (rebuild?) ") + where;
            }
        }
        // An XML error ends the loop early, so it is checked before the collected problems are
        // judged.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // All problems are reported at once, one per line, rather than stopping at the first.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

KH_TEST_MAIN(TestResources)
#include "tst_resources.moc"
