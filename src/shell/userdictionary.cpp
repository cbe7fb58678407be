/*
 * Keeps the user's added spelling words in a text file and builds them into a binary dictionary by
 * running an external converter. The output file is named from a hash of the sorted words, so an
 * unchanged list reuses its file and a changed list gets a new name. changed() is emitted once a
 * new file is in place, and files under older names are then removed. Only one converter run
 * happens at a time; when one finishes, another starts if the words changed meanwhile.
 */
#include "shell/userdictionary.h"

#include "app/qtfolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr char ConverterName[] = "qwebengine_convert_dict";
constexpr char DictionarySuffix[] = ".bdic";
// Only a Hunspell list's encoding: the words need no affix rules.
constexpr char AffixText[] = "SET UTF-8\n";
// Added as the last line of every list handed to the converter; isAddable refuses it as a user
// word.
constexpr char16_t Filler = u'\xE000';
// A converter still running after this many milliseconds is killed, which ends the build as
// failed.
constexpr int ConverterTimeoutMs = 30000;

} // namespace

UserDictionary::UserDictionary(const QString &folder, const QString &wordsFile, const QString &converter,
                               QObject *parent)
    : QObject(parent), m_folder(folder), m_wordsFile(wordsFile), m_converter(converter)
{
    loadWords();
    const QString name = nameFor(m_words);
    // An existing file for the current name is used as is; otherwise a build starts. With no words
    // nothing is built, and removeStale then deletes every prefixed dictionary.
    if (!name.isEmpty() && QFileInfo::exists(QDir(m_folder).filePath(name + QLatin1String(DictionarySuffix))))
        m_readyName = name;
    else if (!name.isEmpty())
        build();
    removeStale();
}

UserDictionary::~UserDictionary()
{
    if (m_process) {
        // The process is disconnected first so that killing it cannot call buildFinished on an
        // object being destroyed. The wait is then bounded to one second.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    delete m_buildDir;
}

bool UserDictionary::isAddable(const QString &word)
{
    // Length is counted in UTF-8 bytes, so a word of 3-byte characters reaches MaxWordBytes at a
    // third as many characters. '/' is refused because it starts the affix flags in a Hunspell
    // word line.
    if (word.isEmpty() || word.toUtf8().size() > MaxWordBytes)
        return false;
    return std::none_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
               c == QLatin1Char('/') || c == QChar(Filler);
    });
}

QByteArray UserDictionary::wordList(const QStringList &words)
{
    // The first line is the entry count including the filler. For example, the words "abc" and
    // "xyz" give 3, followed by abc, xyz and the filler, each on its own line.
    QByteArray text = QByteArray::number(words.size() + 1) + '\n';
    for (const QString &word : words)
        text += word.toUtf8() + '\n';
    text += QString(QChar(Filler)).toUtf8() + '\n';
    return text;
}

QString UserDictionary::nameFor(const QStringList &words)
{
    if (words.isEmpty())
        return {};
    // Takes the SHA-1 of the words joined by newlines and puts its first 12 hex digits after
    // NamePrefix. The list is kept sorted, so the same words give the same name whatever order
    // they were added in.
    const QByteArray digest = QCryptographicHash::hash(words.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1);
    return QLatin1String(NamePrefix) + QString::fromLatin1(digest.toHex().left(12));
}

QString UserDictionary::findConverter()
{
    // Only the tools folder is searched, not PATH.
    return QStandardPaths::findExecutable(QLatin1String(ConverterName),
                                          QtFolders::tools());
}

bool UserDictionary::addWord(const QString &word)
{
    if (!canAdd() || !isAddable(word))
        return false;
    // A word already in the list counts as success and writes nothing.
    if (m_words.contains(word))
        return true;
    m_words << word;
    m_words.sort();
    // When saving fails, the word stays in the in-memory list but no build starts.
    if (!saveWords()) {
        qWarning("Could not save the spelling words to %s", qUtf8Printable(m_wordsFile));
        return false;
    }
    build();
    return true;
}

void UserDictionary::loadWords()
{
    QFile file(m_wordsFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A missing file leaves the list empty; invalid and repeated lines are dropped.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (isAddable(line) && !m_words.contains(line))
            m_words << line;
    }
    m_words.sort();
}

bool UserDictionary::saveWords() const
{
    QDir().mkpath(QFileInfo(m_wordsFile).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old list in place.
    QSaveFile file(m_wordsFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &word : m_words)
        file.write(word.toUtf8() + '\n');
    return file.commit();
}

void UserDictionary::build()
{
    // One build at a time; a word added meanwhile is built after it.
    if (m_process || !canAdd())
        return;
    const QString name = nameFor(m_words);
    if (name.isEmpty() || name == m_readyName)
        return;
    delete m_buildDir;
    // The temporary folder lies inside the dictionary folder, so the finished file can later be
    // moved in by rename.
    m_buildDir = new QTemporaryDir(QDir(m_folder).filePath(QStringLiteral("build-XXXXXX")));
    const QDir dir(m_buildDir->path());
    QFile dic(dir.filePath(QStringLiteral("words.dic")));
    QFile aff(dir.filePath(QStringLiteral("words.aff")));
    if (!m_buildDir->isValid() || !dic.open(QIODevice::WriteOnly) || dic.write(wordList(m_words)) < 0 ||
        !aff.open(QIODevice::WriteOnly) || aff.write(AffixText) < 0) {
        qWarning("Could not write the spelling words for the converter in %s", qUtf8Printable(m_folder));
        return;
    }
    dic.close();
    aff.close();
    m_buildingName = name;
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) { buildFinished(status == QProcess::NormalExit && code == 0); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that fails to start emits no finished signal, so this path reports the
        // failure.
        if (error == QProcess::FailedToStart)
            buildFinished(false);
    });
    m_process->start(m_converter, {dic.fileName(), dir.filePath(QStringLiteral("words.bdic"))});
    // The timer uses the process as its context, so it is dropped if the process is deleted first.
    QTimer::singleShot(ConverterTimeoutMs, m_process, &QProcess::kill);
}

void UserDictionary::buildFinished(bool ok)
{
    QProcess *process = m_process;
    // m_process is cleared first so that build() can start the next run from inside this call.
    m_process = nullptr;
    const QByteArray output = process ? process->readAll() : QByteArray();
    if (process)
        process->deleteLater();
    const QString target = QDir(m_folder).filePath(m_buildingName + QLatin1String(DictionarySuffix));
    // The finished file moves in under its name, so the engine never sees half of one.
    if (ok && (QFile::exists(target) || QFile::rename(QDir(m_buildDir->path()).filePath(QStringLiteral("words.bdic")), target))) {
        m_readyName = m_buildingName;
        emit changed();
        removeStale();
    } else {
        qWarning("The spelling words could not be built into a dictionary: %s", output.trimmed().constData());
    }
    delete m_buildDir;
    m_buildDir = nullptr;
    // After a failure no new build starts until another word is added.
    if (nameFor(m_words) != m_readyName && ok)
        build();
}

void UserDictionary::removeStale()
{
    const QStringList files = QDir(m_folder).entryList(
        {QLatin1String(NamePrefix) + QLatin1Char('*') + QLatin1String(DictionarySuffix)}, QDir::Files);
    for (const QString &file : files) {
        // Every prefixed dictionary other than the ready one is deleted.
        if (file != m_readyName + QLatin1String(DictionarySuffix))
            QFile::remove(QDir(m_folder).filePath(file));
    }
}
