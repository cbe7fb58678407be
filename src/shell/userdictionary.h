#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QProcess;
class QTemporaryDir;

// The words the user added to the spelling dictionary ("Add to Dictionary").
// The engine has no call to learn a word, but it loads any dictionary named
// in its spell-check languages from its dictionaries folder, also while
// running. So the words live in a plain file of ours and are built with the
// engine's own converter into a small dictionary beside the installed ones,
// under a name that changes with the words, so the engine loads it afresh.
class UserDictionary : public QObject
{
    Q_OBJECT

public:
    // The engine's limit for one word of a custom dictionary.
    static constexpr int MaxWordBytes = 99;
    static constexpr char NamePrefix[] = "kh-words-";
    static constexpr char WordsFileName[] = "spelling-words.txt";

    // `folder` is the engine's dictionaries folder (writable), `wordsFile`
    // the list of words; `converter` the converter's path, empty when there
    // is none (then words can't be added).
    UserDictionary(const QString &folder, const QString &wordsFile, const QString &converter,
                   QObject *parent = nullptr);
    ~UserDictionary() override;

    // A word the context menu may offer to add: one word of at most
    // MaxWordBytes bytes, without spaces, control characters or "/" (the
    // word list's flag separator).
    static bool isAddable(const QString &word);
    // The converter's input for these words: their count, then one a line.
    // A private-use character is always added, as the converter refuses a
    // list of a single word; no text contains it.
    static QByteArray wordList(const QStringList &words);
    // The dictionary's name for these words; empty for none.
    static QString nameFor(const QStringList &words);
    // The engine's converter as installed with Qt; empty when missing.
    static QString findConverter();

    bool canAdd() const { return !m_converter.isEmpty(); }
    QStringList words() const { return m_words; }
    // Saves the word and builds the dictionary again; `changed` follows.
    bool addWord(const QString &word);
    // The built dictionary holding every word, empty while none is ready.
    QString readyName() const { return m_readyName; }

signals:
    void changed();

private:
    void loadWords();
    bool saveWords() const;
    void build();
    void buildFinished(bool ok);
    void removeStale();

    QString m_folder;
    QString m_wordsFile;
    QString m_converter;
    QStringList m_words;
    QString m_readyName;
    QPointer<QProcess> m_process;
    QTemporaryDir *m_buildDir = nullptr;
    QString m_buildingName;
};
