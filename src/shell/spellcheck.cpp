#include "shell/spellcheck.h"

#include "settings/settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QWebEngineContextMenuData>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

constexpr char DictionaryFolder[] = "qtwebengine_dictionaries";
constexpr char InstalledFolder[] = "../share/kestrelhub/qtwebengine_dictionaries";
constexpr char DictionarySuffix[] = ".bdic";
constexpr int MaxSuggestions = 6;

QString languageOf(const QString &name)
{
    return name.section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

namespace SpellCheck {

QStringList languagesFor(const QStringList &uiLanguages, const QStringList &installed)
{
    QStringList result;
    const auto take = [&result](const QString &name) {
        if (!result.contains(name))
            result << name;
    };
    for (QString wanted : uiLanguages) {
        wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
        const auto exact = std::find_if(installed.cbegin(), installed.cend(), [&wanted](const QString &name) {
            return name.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (exact != installed.cend()) {
            take(*exact);
            continue;
        }
        const QString language = languageOf(wanted);
        const auto sameLanguage = std::find_if(installed.cbegin(), installed.cend(), [&language](const QString &name) {
            return languageOf(name) == language;
        });
        if (sameLanguage != installed.cend())
            take(*sameLanguage);
    }
    if (result.isEmpty() && installed.contains(QLatin1String(FallbackLanguage)))
        result << QLatin1String(FallbackLanguage);
    return result;
}

QStringList installedLanguages(const QString &folder)
{
    QStringList result;
    const QStringList files =
        QDir(folder).entryList({QLatin1Char('*') + QLatin1String(DictionarySuffix)}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        result << file.chopped(int(qstrlen(DictionarySuffix)));
    return result;
}

QString prepareDictionaries()
{
    if (qEnvironmentVariableIsSet(DictionariesVariable))
        return qEnvironmentVariable(DictionariesVariable);
    const QDir binary(QCoreApplication::applicationDirPath());
    QString folder = binary.filePath(QLatin1String(DictionaryFolder));
    if (!QFileInfo(folder).isDir())
        folder = QDir::cleanPath(binary.filePath(QLatin1String(InstalledFolder)));
    qputenv(DictionariesVariable, QFile::encodeName(folder));
    return folder;
}

void apply(QWebEngineProfile *profile)
{
    const QStringList languages = languagesFor(QLocale().uiLanguages(), installedLanguages(prepareDictionaries()));
    const bool enabled = readBool(Keys::CheckSpelling) && !languages.isEmpty();
    if (enabled)
        profile->setSpellCheckLanguages(languages);
    profile->setSpellCheckEnabled(enabled);
}

void addSuggestions(QMenu *menu, QWebEnginePage *page, const QWebEngineContextMenuData &data)
{
    if (!data.isContentEditable() || data.misspelledWord().isEmpty())
        return;
    const QStringList suggestions = data.spellCheckerSuggestions().mid(0, MaxSuggestions);
    QAction *before = menu->actions().value(0);
    QList<QAction *> added;
    for (const QString &word : suggestions) {
        auto *action = new QAction(word, menu);
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        QObject::connect(action, &QAction::triggered, page, [page, word] { page->replaceMisspelledWord(word); });
        added << action;
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QCoreApplication::translate("SpellCheck", "No suggestions"), menu);
        none->setEnabled(false);
        added << none;
    }
    menu->insertActions(before, added);
    if (before)
        menu->insertSeparator(before);
}

} // namespace SpellCheck
