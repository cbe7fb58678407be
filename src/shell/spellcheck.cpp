/*
 * Chooses the spelling dictionaries for the engine, prepares the folder it reads them from, and
 * adds spelling entries to a text field's context menu. prepareDictionaries must run before the
 * application object exists: it fills a folder of the user's with links to the installed
 * dictionaries and points the engine's environment variable at it. apply turns checking on for a
 * profile with the dictionaries that languagesFor picks for the UI languages, adding the user's
 * own words for the main profile. addSuggestions reads the suggestions from the context menu data
 * and can pass a new word to the user dictionary, whose changed signal runs apply again.
 */
#include "shell/spellcheck.h"

#include "diagnostics/safemode.h"
#include "settings/settings.h"
#include "shell/executablefolder.h"
#include "shell/contextmenudata.h"
#include "shell/userdictionary.h"
#include "shell/webprofile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

constexpr char DictionaryFolder[] = "qtwebengine_dictionaries";
constexpr char InstalledFolder[] = "../share/kestrelhub/qtwebengine_dictionaries";
constexpr char DictionarySuffix[] = ".bdic";
constexpr char UserFolder[] = "dictionaries";
// At most this many suggestions go into one menu.
constexpr int MaxSuggestions = 6;

// The part before the first hyphen, in lower case: "de-DE" gives "de".
QString languageOf(const QString &name)
{
    return name.section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

namespace SpellCheck {

QStringList languagesFor(const QStringList &uiLanguages, const QStringList &installed)
{
    QStringList result;
    // Keeps each dictionary once, at its first position, when several UI languages lead to it.
    const auto take = [&result](const QString &name) {
        if (!result.contains(name))
            result << name;
    };
    for (QString wanted : uiLanguages) {
        // With underscores turned into hyphens, "en_GB" compares with "en-GB"; the match ignores
        // case, and the installed spelling of the name is what is kept.
        wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
        const auto exact = std::find_if(installed.cbegin(), installed.cend(), [&wanted](const QString &name) {
            return name.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (exact != installed.cend()) {
            take(*exact);
            continue;
        }
        // For example, UI languages "en_GB" and "fr" with "en-US" and "de-DE" installed: "en-GB"
        // has no exact match, its language "en" finds "en-US", and "fr" finds nothing, so the
        // result is "en-US".
        const QString language = languageOf(wanted);
        const auto sameLanguage = std::find_if(installed.cbegin(), installed.cend(), [&language](const QString &name) {
            return languageOf(name) == language;
        });
        if (sameLanguage != installed.cend())
            take(*sameLanguage);
    }
    // The fallback is used only when nothing matched and that dictionary is installed, so the
    // result can be empty.
    if (result.isEmpty() && installed.contains(QLatin1String(FallbackLanguage)))
        result << QLatin1String(FallbackLanguage);
    return result;
}

QStringList installedLanguages(const QString &folder)
{
    QStringList result;
    // Sorted by name; "de-DE.bdic" becomes "de-DE".
    const QStringList files =
        QDir(folder).entryList({QLatin1Char('*') + QLatin1String(DictionarySuffix)}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (!file.startsWith(QLatin1String(UserDictionary::NamePrefix)))
            result << file.chopped(int(qstrlen(DictionarySuffix)));
    }
    return result;
}

QString installedFolder()
{
    // Worked out on the first call and kept; when prepareDictionaries makes that call, it happens
    // before the variable is pointed at the user's folder, so later calls still return the
    // installed folder.
    static const QString folder = [] {
        if (qEnvironmentVariableIsSet(DictionariesVariable))
            return qEnvironmentVariable(DictionariesVariable);
        const QDir binary(executableFolder());
        const QString besideBinary = binary.filePath(QLatin1String(DictionaryFolder));
        if (QFileInfo(besideBinary).isDir())
            return besideBinary;
        // A relative path from the binary's folder, cleaned so the ".." parts are resolved.
        return QDir::cleanPath(binary.filePath(QLatin1String(InstalledFolder)));
    }();
    return folder;
}

namespace
{

// Set once, by prepareDictionaries(), before the application object exists.
QString &preparedFolder()
{
    static QString folder;
    return folder;
}

QString linkUserFolder(const QString &installed)
{
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/') + QLatin1String(UserFolder);
    QDir dir(own);
    // When the user's folder is the installed one or cannot be made, the installed folder is used
    // as it is.
    if (own == installed || !dir.mkpath(QStringLiteral(".")))
        return installed;
    // Linked afresh at each start, so an update's dictionaries are the ones used.
    // (Links whose dictionary is gone count as system entries, not files.)
    const QStringList linked =
        dir.entryList({QLatin1Char('*') + QLatin1String(DictionarySuffix)}, QDir::Files | QDir::System);
    for (const QString &file : linked) {
        // The user's own word files are kept; every other dictionary entry is removed before
        // linking.
        if (!file.startsWith(QLatin1String(UserDictionary::NamePrefix)))
            dir.remove(file);
    }
    for (const QString &language : installedLanguages(installed)) {
        const QString name = language + QLatin1String(DictionarySuffix);
        const QString source = QDir(installed).absoluteFilePath(name);
        // Where a link cannot be made, the dictionary is copied instead.
        if (!QFile::link(source, dir.filePath(name)))
            QFile::copy(source, dir.filePath(name));
    }
    return own;
}

} // namespace

QString prepareDictionaries()
{
    QString &folder = preparedFolder();
    // Only the first call does the work; later calls return the stored folder.
    if (folder.isEmpty()) {
        // The engine's threads read the environment once they run, and
        // changing it under them is not safe: this is the only moment.
        Q_ASSERT(!QCoreApplication::instance());
        folder = linkUserFolder(installedFolder());
        qputenv(DictionariesVariable, QFile::encodeName(folder));
    }
    return folder;
}

QString dictionariesFolder()
{
    const QString &folder = preparedFolder();
    return folder.isEmpty() ? installedFolder() : folder;
}

UserDictionary *userDictionary()
{
    static QPointer<UserDictionary> dictionary;
    if (!dictionary) {
        const QString folder = dictionariesFolder();
        // New words can be built only in the user's own folder, so the converter is searched for
        // only then.
        const bool writable = folder != installedFolder();
        // Held by a guarded pointer and owned by the application object, so a deleted dictionary
        // is made again on the next call.
        dictionary = new UserDictionary(
            folder,
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/') +
                QLatin1String(UserDictionary::WordsFileName),
            writable ? UserDictionary::findConverter() : QString(), QCoreApplication::instance());
        if (writable && !dictionary->canAdd())
            qInfo("No dictionary converter is installed; words can't be added to the spelling dictionary.");
        // Adding a word applies the dictionaries again to the main profile so the engine picks it
        // up.
        QObject::connect(dictionary, &UserDictionary::changed, dictionary,
                         [] { apply(WebProfile::instance()); });
    }
    return dictionary;
}

void apply(QWebEngineProfile *profile)
{
    QStringList languages = languagesFor(QLocale().uiLanguages(), installedLanguages(dictionariesFolder()));
    // Checking stays off when the setting is off or no installed dictionary fits the UI languages.
    const bool enabled = readBool(Keys::CheckSpelling) && !languages.isEmpty();
    if (enabled) {
        // Safe mode leaves the user's own dictionary out.
        const QString ownWords = SafeMode::isActive() ? QString() : userDictionary()->readyName();
        // The user's words are added only to the main profile, and only once their dictionary is
        // ready.
        if (!ownWords.isEmpty() && profile == WebProfile::instance())
            languages << ownWords;
        profile->setSpellCheckLanguages(languages);
    }
    profile->setSpellCheckEnabled(enabled);
}

void addSuggestions(QMenu *menu, QWebEnginePage *page, const ContextMenuData &data)
{
    // Only a misspelt word in an editable field gets entries.
    if (!data.isContentEditable || data.misspelledWord.isEmpty())
        return;
    const QStringList suggestions = data.spellCheckerSuggestions.mid(0, MaxSuggestions);
    // The menu's first action, or null for an empty menu, where the inserted actions then go at
    // the end.
    QAction *before = menu->actions().value(0);
    QList<QAction *> added;
    for (const QString &word : suggestions) {
        auto *action = new QAction(word, menu);
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        // The word is captured by value, so each action replaces the misspelt word with its own
        // suggestion.
        QObject::connect(action, &QAction::triggered, page, [page, word] { page->replaceMisspelledWord(word); });
        added << action;
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QCoreApplication::translate("SpellCheck", "No suggestions"), menu);
        none->setEnabled(false);
        added << none;
    }
    UserDictionary *dictionary = SafeMode::isActive() ? nullptr : userDictionary();
    const QString word = data.misspelledWord;
    // "Add to Dictionary" appears only when a converter exists and the word is one the dictionary
    // accepts.
    if (dictionary && dictionary->canAdd() && UserDictionary::isAddable(word)) {
        auto *add = new QAction(QCoreApplication::translate("SpellCheck", "Add to Dictionary"), menu);
        QObject::connect(add, &QAction::triggered, dictionary, [dictionary, word] { dictionary->addWord(word); });
        added << add;
    }
    menu->insertActions(before, added);
    // The separator goes between the new entries and the menu's earlier ones, and only when there
    // were earlier ones.
    if (before)
        menu->insertSeparator(before);
}

} // namespace SpellCheck
