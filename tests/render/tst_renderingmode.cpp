/*
 * Runs RenderingMode::choose over a table of command lines, stored software-render settings and
 * existing engine flags, and checks which Qt application attribute comes back and which
 * environment variables the choice would set. chooseForProcess is then run against the real
 * setting store and the flags this process starts with. The second half reads the compiled-in
 * driver blacklist JSON, pinning its header and then every entry field by field. Both blacklist
 * tests open the same resource, which initTestCase registers before any test runs.
 */
#include "render/renderingmode.h"
#include "settings/settings.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

Q_DECLARE_METATYPE(RenderingMode::Choice)

namespace {

using Environment = QMap<QByteArray, QByteArray>;
// Stands for "no attribute chosen" in the int column, so a row can say "leave it to the toolkit"
// next to rows holding real Qt attribute values.
constexpr int NoAttribute = -1;

// Flattens the choice's optional attribute to an int so QCOMPARE can match it against the table
// column. An empty attribute becomes NoAttribute.
int attributeOf(const RenderingMode::Choice &choice)
{
    return choice.attribute ? int(*choice.attribute) : NoAttribute;
}

// Turns a JSON array of strings into a list. A missing or non-array value gives an empty list, so
// an absent "device_id" or "features" compares equal to an empty expected list.
QStringList texts(const QJsonValue &value)
{
    QStringList result;
    for (const QJsonValue &item : value.toArray())
        result << item.toString();
    return result;
}

} // namespace

// The renderer choice before the application starts, and the driver
// blacklist that the toolkit's automatic choice reads.
class TestRenderingMode : public QObject
{
    Q_OBJECT

public:
    // Sets the engine flags this process starts with to "--x", the prefix that
    // processChoiceReadsButNeverWritesTheSetting expects in front of the appended --disable-gpu.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        environment.setVariable("QTWEBENGINE_CHROMIUM_FLAGS", QStringLiteral("--x"));
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    // Columns are the command line with the program name first, the stored software-render
    // setting, the engine flags already present, the expected attribute, and the exact set of
    // variables the choice must carry.
    void choice_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QByteArray>("engineFlags");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<Environment>("environment");

        // With no switch and no software setting, only the blacklist path is exported, so the
        // toolkit makes its own pick from it.
        const Environment blacklist{{"QT_OPENGL_BUGLIST", ":/windows/buglist.json"}};
        // Software rendering also turns the web engine's GPU off. With no flags present, the
        // variable is just that one flag.
        const Environment noGpu{{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"}};
        const QByteArray none;
        const int software = Qt::AA_UseSoftwareOpenGL;

        QTest::newRow("neither: toolkit with blacklist")
            << QStringList{"kh"} << false << none << NoAttribute << blacklist;
        QTest::newRow("setting: software without GPU") << QStringList{"kh"} << true << none << software << noGpu;
        // Desktop OpenGL and ANGLE set no variables at all: neither the blacklist path nor any
        // engine flags.
        QTest::newRow("-opengl") << QStringList{"kh", "-opengl"} << false << none << int(Qt::AA_UseDesktopOpenGL)
                                 << Environment();
        QTest::newRow("-angle") << QStringList{"kh", "-angle"} << false << none << int(Qt::AA_UseOpenGLES)
                                << Environment();
        QTest::newRow("-swrast") << QStringList{"kh", "-swrast"} << false << none << software << noGpu;
        // Only the first recognised switch counts. "-angle" comes before "-swrast", so the result
        // is OpenGL ES.
        QTest::newRow("first switch wins")
            << QStringList{"kh", "-angle", "-swrast"} << false << none << int(Qt::AA_UseOpenGLES) << Environment();
        // "-debug" is not a rendering switch and is passed over. "-swrast" is then the first
        // match, and the later "-opengl" is ignored.
        QTest::newRow("unknown argument skipped")
            << QStringList{"kh", "-debug", "-swrast", "-opengl"} << false << none << software << noGpu;
        QTest::newRow("switch overrides setting")
            << QStringList{"kh", "-opengl"} << true << none << int(Qt::AA_UseDesktopOpenGL) << Environment();
        // The first argument is always taken as the program name, so a lone "-swrast" is not read
        // as a switch and the blacklist path applies.
        QTest::newRow("program name is no switch")
            << QStringList{"-swrast"} << false << none << NoAttribute << blacklist;
        QTest::newRow("case-sensitive") << QStringList{"kh", "-SWRAST"} << false << none << NoAttribute << blacklist;
        // Existing flags are trimmed and --disable-gpu is appended after one space.
        // "--disable-gpu-shader-disk-cache" only contains that text, so only a whole flag counts
        // as already present.
        QTest::newRow("engine flags kept")
            << QStringList{"kh"} << true << QByteArray(" --disable-gpu-shader-disk-cache --foo=1 ") << software
            << Environment{{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu-shader-disk-cache --foo=1 --disable-gpu"}};
        // When --disable-gpu is already one of the flags, the variable is still set, to the flags
        // unchanged.
        QTest::newRow("no second --disable-gpu")
            << QStringList{"kh", "-swrast"} << false << QByteArray("--a --disable-gpu") << software
            << Environment{{"QTWEBENGINE_CHROMIUM_FLAGS", "--a --disable-gpu"}};
        // Without software rendering, existing flags are not written back, and only the blacklist
        // path is set.
        QTest::newRow("engine flags untouched without software")
            << QStringList{"kh"} << false << QByteArray("--a") << NoAttribute << blacklist;
    }
    void choice()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, setting);
        QFETCH(QByteArray, engineFlags);
        QFETCH(int, attribute);
        QFETCH(Environment, environment);

        // choose receives the arguments, the setting and the flags directly, so these rows touch
        // neither the setting store nor the real environment.
        const RenderingMode::Choice choice = RenderingMode::choose(arguments, setting, engineFlags);
        QCOMPARE(attributeOf(choice), attribute);
        QCOMPARE(choice.environment, environment);
    }

    // The stored setting decides only when no switch is given, and a switch
    // leaves it as it was for the next run; the engine's flags are this
    // process's. (Applying the choice changes the environment, which only the
    // client's start may do, before its application object exists.)
    void processChoiceReadsButNeverWritesTheSetting()
    {
        // The stored value is set to true first, so a command-line switch has something to
        // override.
        writeSetting(Keys::IsSoftwareRender, true);
        QCOMPARE(attributeOf(RenderingMode::chooseForProcess({"kh", "-angle"})), int(Qt::AA_UseOpenGLES));
        // Reading the setting back shows that the "-angle" run left the stored value as it was.
        QVERIFY(readBool(Keys::IsSoftwareRender));

        const RenderingMode::Choice choice = RenderingMode::chooseForProcess({"kh"});
        QCOMPARE(attributeOf(choice), int(Qt::AA_UseSoftwareOpenGL));
        // "--x" comes from prepareEnvironment. The process's own flags, not a table value, are
        // what gets extended.
        QCOMPARE(choice.environment, (Environment{{"QTWEBENGINE_CHROMIUM_FLAGS", "--x --disable-gpu"}}));

        // Once the setting is off and no switch is given, the choice falls back to the blacklist
        // path alone.
        writeSetting(Keys::IsSoftwareRender, false);
        QCOMPARE(RenderingMode::chooseForProcess({"kh"}).environment,
                 (Environment{{"QT_OPENGL_BUGLIST", ":/windows/buglist.json"}}));
    }

    // Pins the blacklist's parse, header and entry numbering. blacklistEntry relies on the ids
    // matching file positions as checked here.
    void blacklistHeader()
    {
        QFile file(QStringLiteral(":/windows/buglist.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(root.value("name").toString(), QStringLiteral("Kestrelhub client OpenGL Driver Blacklist"));
        QCOMPARE(root.value("version").toString(), QStringLiteral("5.7"));
        const QJsonArray entries = root.value("entries").toArray();
        QCOMPARE(entries.size(), 14);
        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            QCOMPARE(entry.value("id").toInt(), i + 1); // file order
            // QJsonObject equality means each entry's "os" object holds the "type" key and nothing
            // else.
            QCOMPARE(entry.value("os").toObject(), QJsonObject({{"type", "win"}}));
        }
    }

    // One row per blacklist entry, named by its id. An empty vendor, device list or driver
    // operator means the entry must not have that key at all.
    void blacklistEntry_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("driverOp");
        QTest::addColumn<QString>("driverValue");
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<QString>("description");

        // Feature sets shared by the rows. Every entry disables desktop GL, and most also disable
        // ANGLE or D3D11.
        const QStringList gl{"disable_desktopgl"};
        const QStringList glAngle{"disable_desktopgl", "disable_angle"};
        const QStringList glD3d11{"disable_desktopgl", "disable_d3d11"};
        const QString any;
        const QStringList anyDevice;
        // Each row is named after its id and starts with that id as its first column, so the
        // remaining columns follow in the declared order.
        auto row = [](int id) -> QTestData & { return QTest::addRow("%d", id) << id; };

        row(1) << any << anyDevice << any << any << gl << "disable desktopgl for all opengl driver";
        row(2) << "0x8086" << QStringList{"0x2992"} << any << any << glAngle
               << "Intel Q965/Q963 - GMA 3000 has insufficient support of opengl and directx";
        row(3) << "0x8086" << QStringList{"0x29C2"} << any << any << glAngle
               << "No OpenGL on Intel G33/G31 (QTBUG-47522)";
        row(4) << "0x8086" << QStringList{"0x0126"} << any << any << glAngle
               << "Intel HD Graphics 3000 crashes when initializing the OpenGL driver (QTBUG-42240)";
        row(5) << "0x8086" << QStringList{"0xA001", "0xA011", "0x27A0"} << any << any << glAngle
               << "Intel GMA 3150 (QTBUG-43243), Mobile Intel 945GM (QTBUG-47435) crash";
        row(6) << "0x8086" << QStringList{"0x1616"} << any << any << gl << "Intel(R) HD Graphics 5500 crash";
        row(7) << "0x1002" << QStringList{"0x6707"} << any << any << glAngle
               << "AMD FirePro V5900 driver causes crashes in Direct3D on Windows.";
        row(8) << "0x0000" << QStringList{"0x0000"} << any << any
               << QStringList{"disable_desktopgl", "disable_d3d11", "disable_d3d9"}
               << "Standard VGA: Insufficent support for OpenGL, D3D9 and D3D11";
        row(9) << "0x8086" << QStringList{"0x162B", "0x0A16", "0x2E32"} << any << any << glAngle
               << "(MacVM)intel(R) Iris(TM) Graphics 6100,Intel(R) HD Graphics Family,Intel(R) G41 Express Chipset";
        row(10) << "0x8086" << QStringList{"0x2A42"} << any << any << glAngle << "Mobile Intel(R) 45 Express";
        row(11) << "0x8086" << QStringList{"0x041E", "0x0166"} << any << any << glD3d11
                << "Intel(R) HD Graphics 4400 / 4000 ";
        // Entries 12 and 14 are the only ones limited by driver version. Entry 12 uses "<=" and
        // entry 14 a strict "<".
        row(12) << "0x10DE" << anyDevice << "<="
                << "8.17.12.6973" << glD3d11 << "Disable D3D11 on older nVidia drivers";
        row(13) << "0x102B" << anyDevice << any << any << glD3d11 << "Disable use of Direct3D 11 on Matrox video cards";
        row(14) << "0x8086" << anyDevice << "<"
                << "8.16" << glD3d11 << "Old Intel drivers cannot reliably support D3D11";
    }
    void blacklistEntry()
    {
        QFETCH(int, id);
        QFETCH(QString, vendor);
        QFETCH(QStringList, devices);
        QFETCH(QString, driverOp);
        QFETCH(QString, driverValue);
        QFETCH(QStringList, features);
        QFETCH(QString, description);

        QFile file(QStringLiteral(":/windows/buglist.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Indexing by id - 1 holds because blacklistHeader checks that each id equals its position
        // plus one.
        const QJsonObject entry = QJsonDocument::fromJson(file.readAll())["entries"].toArray().at(id - 1).toObject();
        QCOMPARE(entry.value("id").toInt(), id);
        // An absent key means "any": it must be missing, not empty.
        QCOMPARE(entry.contains("vendor_id"), !vendor.isEmpty());
        QCOMPARE(entry.value("vendor_id").toString(), vendor);
        QCOMPARE(entry.contains("device_id"), !devices.isEmpty());
        QCOMPARE(texts(entry.value("device_id")), devices);
        QCOMPARE(entry.contains("driver_version"), !driverOp.isEmpty());
        // With no "driver_version", indexing the undefined value gives undefined again. That reads
        // as an empty string, so it matches the empty op and value columns.
        QCOMPARE(entry.value("driver_version")["op"].toString(), driverOp);
        QCOMPARE(entry.value("driver_version")["value"].toString(), driverValue);
        // Every expected feature list is non-empty, so this also requires each entry to carry a
        // "features" array.
        QCOMPARE(texts(entry.value("features")), features);
        QCOMPARE(entry.value("description").toString(), description);
    }
};

KH_TEST_MAIN(TestRenderingMode)
#include "tst_renderingmode.moc"
