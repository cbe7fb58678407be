#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class UserDictionary;
struct ContextMenuData;
class QWebEnginePage;
class QWebEngineProfile;

// Spell checking of the page's text fields with the Hunspell dictionaries
// installed with the client (converted to the engine's format at build time).
namespace SpellCheck {

// Where the engine looks for its dictionaries, set before it first needs them.
inline constexpr char DictionariesVariable[] = "QTWEBENGINE_DICTIONARIES_PATH";
inline constexpr char FallbackLanguage[] = "en-US";

// The dictionaries to use for these UI languages ("de-DE", "en_GB", "fr"),
// in their order, from the installed ones ("en-US", "de-DE"): an exact match
// first, else one of the same language. English when none fits.
QStringList languagesFor(const QStringList &uiLanguages, const QStringList &installed);

// The installed dictionaries' languages (names of the ".bdic" files), the
// user's own words left out.
QStringList installedLanguages(const QString &folder);

// Where the installed dictionaries are: the variable when set at start, else
// beside the binary, else in the installed data folder.
QString installedFolder();

// The folder the engine reads its dictionaries from: one of the user's, with
// links to the installed dictionaries and room for the user's own words, or
// the installed folder itself when no folder of the user's can be made.
// Points the variable at it, so it runs before the application object exists
// (the engine's threads read the environment); later calls return the folder.
QString prepareDictionaries();

// The folder prepared at start, or the installed one when none was.
QString dictionariesFolder();

// The user's own words, built beside the dictionaries.
UserDictionary *userDictionary();

// Turns checking on or off as the setting says, with the UI languages.
void apply(QWebEngineProfile *profile);

// Suggestions for the misspelt word under the context menu and "Add to
// Dictionary", in front of the menu's other entries; nothing when the word
// is spelt right.
void addSuggestions(QMenu *menu, QWebEnginePage *page, const ContextMenuData &data);

} // namespace SpellCheck
