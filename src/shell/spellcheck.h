#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QWebEngineContextMenuData;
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

// The installed dictionaries' languages (names of the ".bdic" files).
QStringList installedLanguages(const QString &folder);

// The folder of the dictionaries: the variable when set, else beside the
// binary, else in the installed data folder. Points the variable at it.
QString prepareDictionaries();

// Turns checking on or off as the setting says, with the UI languages.
void apply(QWebEngineProfile *profile);

// Suggestions for the misspelt word under the context menu, in front of
// the menu's other entries; nothing when the word is spelt right.
void addSuggestions(QMenu *menu, QWebEnginePage *page, const QWebEngineContextMenuData &data);

} // namespace SpellCheck
