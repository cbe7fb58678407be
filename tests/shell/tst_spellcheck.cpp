/*
 * Tests spell checking. Pure functions are checked first: choosing dictionaries for UI languages,
 * vetting words for the user dictionary, and building its word list and name. A web view then
 * checks that a misspelt word typed into a textarea gets suggestions in the context menu, gets
 * none once the Edit menu switches checking off, and stops being flagged once added to the
 * dictionary, which keeps it on disk. openField loads the page and types into it.
 * contextMenuAtWord right-clicks the word and returns the menu's entries. cleanup clears settings
 * and reapplies spell checking to the shared profile.
 */
#include "settings/settings.h"
#include "shell/spellcheck.h"
#include "shell/userdictionary.h"
#include "shell/webpage.h"
#include "shell/webprofile.h"
#include "testenvironment.h"
#include "tst_tabs_fixture.h"

#include "webtest.h"

#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace {

// A text field whose first word is misspelt, placed where the test can aim.
constexpr char FieldPage[] = "<html><body style='margin:0'><textarea id='field' spellcheck='true' "
                             "style='position:absolute;left:10px;top:10px;width:400px;height:80px;font:20px monospace'>"
                             "</textarea></body></html>";
// FieldPage puts the textarea at 10,10 with a 20px monospace font, so this word starts near the
// field's top left, where contextMenuAtWord aims.
constexpr char Misspelt[] = "recieve";

} // namespace

// Spell checking: which dictionaries serve which UI languages, and the
// suggestions a misspelt word gets in a text field, unless switched off.
class TestSpellCheck : public QObject
{
    Q_OBJECT

public:
    // The build's dictionaries, as an installed client's.
    static void prepareEnvironment(TestEnvironment &environment)
    {
        // Set before the application starts, so SpellCheck reads the dictionaries found in the
        // build.
        environment.setVariable(SpellCheck::DictionariesVariable, QStringLiteral(KH_TEST_DICTIONARIES));
    }

private slots:
    void initTestCase()
    {
        // With en_US as the default locale, the UI language resolves to the en-US dictionary that
        // the check below requires.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        clearSettings();
        khApp->initialize();
        QVERIFY2(SpellCheck::installedLanguages(QLatin1String(KH_TEST_DICTIONARIES)).contains(QStringLiteral("en-US")),
                 "the build converted no English dictionary");
    }

    void cleanup()
    {
        m_window.reset();
        clearSettings();
        // Reapplied after clearing settings, so a test that turned checking off does not leave the
        // shared profile without it.
        SpellCheck::apply(WebProfile::instance());
    }

    void languages_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("expected");
        // For the "in order, once" row, fr-CA is not installed and falls back by language to
        // fr-FR, and de-AT falls back to de-DE. The later fr-FR is already listed and is skipped,
        // giving fr-FR then de-DE. When nothing fits, en-US is used if installed; otherwise the
        // result is empty.
        const QStringList installed{"de-DE", "en-GB", "en-US", "fr-FR"};
        QTest::newRow("exact") << QStringList{"de-DE"} << installed << QStringList{"de-DE"};
        QTest::newRow("underscore") << QStringList{"en_GB"} << installed << QStringList{"en-GB"};
        QTest::newRow("language only") << QStringList{"fr"} << installed << QStringList{"fr-FR"};
        QTest::newRow("in order, once") << QStringList{"fr-CA", "de-AT", "fr-FR"} << installed
                                        << QStringList{"fr-FR", "de-DE"};
        QTest::newRow("none fits: English") << QStringList{"zh-CN", "zh"} << installed << QStringList{"en-US"};
        QTest::newRow("nothing installed") << QStringList{"en-US"} << QStringList{} << QStringList{};
        QTest::newRow("no English to fall back on") << QStringList{"zh-CN"} << QStringList{"de-DE"} << QStringList{};
    }
    void languages()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, expected);
        QCOMPARE(SpellCheck::languagesFor(uiLanguages, installed), expected);
    }

    void addableWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("addable");
        // Rejects empty words, whitespace, the slash used as the flag separator, and bidi
        // controls. The size limit counts UTF-8 bytes: MaxWordBytes ASCII letters pass but one
        // more does not, and 50 é characters encode to 100 bytes and are refused.
        QTest::newRow("plain") << "recieve" << true;
        QTest::newRow("apostrophe, accents") << QString::fromUtf8("O'Neil-naïve") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "two words" << false;
        QTest::newRow("line break") << "two\nlines" << false;
        QTest::newRow("flag separator") << "word/ABC" << false;
        QTest::newRow("bidi control") << QString::fromUtf8("abc\u202Edef") << false;
        QTest::newRow("99 bytes") << QString(UserDictionary::MaxWordBytes, QLatin1Char('a')) << true;
        QTest::newRow("100 bytes") << QString(UserDictionary::MaxWordBytes + 1, QLatin1Char('a')) << false;
        QTest::newRow("100 bytes of UTF-8") << QString(50, QChar(0xE9)) << false;
    }
    void addableWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, addable);
        QCOMPARE(UserDictionary::isAddable(word), addable);
    }

    void wordListAndName()
    {
        // The converter refuses a single word; the filler keeps every list at two or more.
        QCOMPARE(UserDictionary::wordList({QStringLiteral("kestrel")}), QByteArray("2\nkestrel\n\xee\x80\x80\n"));
        // An empty list has no name; any other list gets a name that starts with NamePrefix, and
        // different lists get different names.
        QVERIFY(UserDictionary::nameFor({}).isEmpty());
        const QString one = UserDictionary::nameFor({QStringLiteral("kestrel")});
        QVERIFY(one.startsWith(QLatin1String(UserDictionary::NamePrefix)));
        QVERIFY(one != UserDictionary::nameFor({QStringLiteral("kestrel"), QStringLiteral("recieve")}));
    }

    void misspeltWordGetsSuggestions()
    {
        openField();
        QStringList entries;
        // Right-clicks again for up to 20 s until the suggestion shows; contextMenuAtWord returns
        // an empty list when no menu opens within 3 s.
        QTRY_VERIFY_WITH_TIMEOUT((entries = contextMenuAtWord()).contains(QStringLiteral("receive")), 20000);
        // The suggestions come first and replace the word.
        QCOMPARE(entries.first(), QStringLiteral("receive"));
        QMenu *menu = m_window->view->findChild<QMenu *>();
        // The menu was left open because it had suggestions. The first one replaces "recieve", so
        // the field then begins "receive ".
        menu->actions().first()->trigger();
        menu->close();
        QVERIFY(WebTest::waitFor(m_window->view->page(),
                                 QStringLiteral("document.getElementById('field').value.startsWith('receive ')")));
    }

    void switchedOffOffersNone()
    {
        m_window.reset(new TestWindow);
        // Builds only the main menu. Emitting aboutToShow on its second menu lets it update before
        // the spelling action's checked state is read; checking is on with cleared settings.
        m_window->menu = new SuperMainMenu(m_window.get(), m_window.get());
        m_window->menu->createMenus();
        QAction *spelling = m_window->menu->action(QStringLiteral("Edit/CheckSpelling"));
        emit m_window->menu->menus().at(1)->aboutToShow();
        QVERIFY(spelling->isChecked());
        // Unchecking writes the setting off and switches the profile's spell checking off.
        spelling->trigger();
        QVERIFY(!readBool(Keys::CheckSpelling));
        QVERIFY(!WebProfile::instance()->isSpellCheckEnabled());

        openField();
        // The menu of the field itself shows, without suggestions.
        QStringList entries;
        // Paste shows that the field's own menu opened, so a missing suggestion is meaningful.
        QTRY_VERIFY_WITH_TIMEOUT((entries = contextMenuAtWord()).contains(QStringLiteral("Paste")), 20000);
        QVERIFY2(!entries.contains(QStringLiteral("receive")), qPrintable(entries.join(QLatin1String(", "))));
    }

    // Runs last: the word stays in the user's list.
    void addToDictionaryAcceptsTheWord()
    {
        UserDictionary *dictionary = SpellCheck::userDictionary();
        QVERIFY2(dictionary->canAdd(), "no dictionary converter");
        // The engine reads the user's folder, which links the installed dictionaries.
        const QString folder = qEnvironmentVariable(SpellCheck::DictionariesVariable);
        // By now the variable points into the app's local data folder instead of the build folder
        // set in prepareEnvironment, and en-US.bdic there is a symlink.
        QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
        QVERIFY(QFileInfo(folder + QStringLiteral("/en-US.bdic")).isSymLink());

        openField();
        QStringList entries;
        QTRY_VERIFY_WITH_TIMEOUT((entries = contextMenuAtWord()).contains(QStringLiteral("receive")), 20000);
        QMenu *menu = m_window->view->findChild<QMenu *>();
        const QList<QAction *> actions = menu->actions();
        const auto add = std::find_if(actions.cbegin(), actions.cend(),
                                      [](QAction *a) { return a->text() == QLatin1String("Add to Dictionary"); });
        QVERIFY(add != actions.cend());
        QSignalSpy changed(dictionary, &UserDictionary::changed);
        (*add)->trigger();
        menu->close();
        // Waits up to 15 s for the dictionary to report the added word.
        QVERIFY(changed.wait(15000));

        // The word is no longer misspelt in the page that is open.
        QTRY_VERIFY_WITH_TIMEOUT(!(entries = contextMenuAtWord()).contains(QStringLiteral("Add to Dictionary")) &&
                                     entries.contains(QStringLiteral("Paste")),
                                 20000);
        QVERIFY(!entries.contains(QStringLiteral("receive")));

        // Kept: a later start has the built dictionary at once, without building again.
        QFile words(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/') +
                    QLatin1String(UserDictionary::WordsFileName));
        QVERIFY(words.open(QIODevice::ReadOnly));
        // The words file holds exactly the added word plus a newline.
        QCOMPARE(words.readAll(), QByteArray("recieve\n"));
        // A second UserDictionary over the same folder and words file reports the same ready name
        // at once. The folder holds exactly one kh-words-* file, so nothing was rebuilt and no
        // other built copy remains.
        UserDictionary later(folder, words.fileName(), QString());
        QCOMPARE(later.readyName(), dictionary->readyName());
        QCOMPARE(QDir(folder).entryList({QStringLiteral("kh-words-*")}), {dictionary->readyName() + ".bdic"});
    }

private:
    // A window with the field, the misspelt word typed into it.
    void openField()
    {
        // Keeps a window already made by the test (switchedOffOffersNone builds its menu first);
        // otherwise it makes a fresh one.
        if (!m_window)
            m_window.reset(new TestWindow);
        m_window->addView();
        m_window->resize(600, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QSignalSpy loaded(m_window->view, &QWebEngineView::loadFinished);
        m_window->view->setHtml(QLatin1String(FieldPage), QUrl(QStringLiteral("http://field.test/")));
        QVERIFY(loaded.wait(15000));
        m_window->activateWindow();
        m_window->view->setFocus();
        WebTest::evaluate(m_window->view->page(), QStringLiteral("document.getElementById('field').focus()"));
        // Input reaches the view through its focus proxy, so that widget must hold focus before
        // typing.
        QTRY_VERIFY(m_window->view->focusProxy() && m_window->view->focusProxy()->hasFocus());
        // Inserted as typing inserts it (Qt 6's view takes no synthetic key events).
        WebTest::evaluate(m_window->view->page(), QStringLiteral("document.execCommand('insertText', false, '%1 it ')")
                                                      .arg(QLatin1String(Misspelt)));
        // "recieve it " has 11 characters, so a length over 8 shows that the insert landed.
        QVERIFY(WebTest::waitFor(m_window->view->page(),
                                 QStringLiteral("document.getElementById('field').value.length > 8")));
    }

    // Right-clicks the first word of the field; the entries of the menu that opens.
    QStringList contextMenuAtWord()
    {
        // Mouse events go to the focus proxy, the widget that renders and receives input.
        QWidget *target = m_window->view->focusProxy();
        const qreal zoom = m_window->view->zoomFactor();
        // Offsets the point from the field's 10px corner by 30 across and 14 down, scaled by zoom.
        // At zoom 1 that is (40,24), inside the first word at 20px monospace.
        const QPoint word(int((10 + 30) * zoom), int((10 + 14) * zoom));
        QTest::mouseMove(target, word);
        QMouseEvent press(QEvent::MouseButtonPress, word, target->mapToGlobal(word), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, word, target->mapToGlobal(word), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        QMenu *menu = nullptr;
        // Returns an empty list when no visible menu appears within 3 s, so callers can retry.
        if (!QTest::qWaitFor([&] { return (menu = m_window->view->findChild<QMenu *>()) && menu->isVisible(); }, 3000))
            return {};
        QStringList result;
        for (const QAction *action : menu->actions())
            result << action->text();
        // Left open only for the caller to pick a suggestion.
        if (!result.contains(QStringLiteral("receive")))
            menu->close();
        return result;
    }

    std::unique_ptr<TestWindow> m_window;
};

KH_WEBAPP_MAIN(TestSpellCheck, false)
#include "tst_spellcheck.moc"
