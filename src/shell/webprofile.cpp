/*
 * Derives each Qt build's engine storage and cache folders and copies the Qt 5 build's storage
 * into the Qt 6 one. copyTree walks the tree depth first, leaving out symlinks and the folders
 * named in isCacheFolder. adoptStorage copies into a ".partial" sibling and renames it only once
 * the copy is complete.
 */
#include "shell/webprofile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{

constexpr char EngineFolder[] = "QtWebEngine";
constexpr char Qt5StorageName[] = "Default";
constexpr char Qt6StorageName[] = "Qt6";
constexpr char PartialSuffix[] = ".partial";

// What the engine rebuilds on its own; a copy would only cost time and space.
bool isCacheFolder(const QString &name)
{
    // The list is built once. A folder matching one of these exact, case-sensitive names is
    // skipped at any depth.
    static const QStringList caches{QStringLiteral("Cache"),       QStringLiteral("Code Cache"),
                                    QStringLiteral("GPUCache"),    QStringLiteral("GrShaderCache"),
                                    QStringLiteral("ShaderCache"), QStringLiteral("DawnCache"),
                                    QStringLiteral("ScriptCache"), QStringLiteral("Application Cache")};
    return caches.contains(name);
}

QString storageName(int qtMajor)
{
    // Any major version of 6 or more maps to the Qt 6 folder, and anything lower to the Qt 5 one.
    return QLatin1String(qtMajor >= 6 ? Qt6StorageName : Qt5StorageName);
}

bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isSymLink())
            continue; // the engine makes none; one could lead anywhere
        if (entry.isDir()) {
            if (isCacheFolder(entry.fileName()))
                continue;
            // A failure anywhere stops the whole copy with false; adoptStorage then removes what
            // was written.
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace WebProfile
{

QString storagePath(int qtMajor)
{
    // For example, storagePath(6) is "<app data>/QtWebEngine/Qt6".
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/') +
           QLatin1String(EngineFolder) + QLatin1Char('/') + storageName(qtMajor);
}

QString cachePath(int qtMajor)
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') +
           QLatin1String(EngineFolder) + QLatin1Char('/') + storageName(qtMajor);
}

bool adoptStorage(const QString &from, const QString &to)
{
    // An existing target is never overwritten, so a Qt 6 folder already in use is kept. A missing
    // source means there is nothing to adopt.
    if (QFileInfo::exists(to) || !QFileInfo(from).isDir())
        return false;
    const QString partial = to + QLatin1String(PartialSuffix);
    // Removes what an interrupted earlier attempt left, so the copy starts from empty.
    QDir(partial).removeRecursively();
    // Only the rename makes `to` appear, and only after the copy has finished.
    if (!copyTree(from, partial) || !QDir().rename(partial, to)) {
        qWarning("Could not copy the web engine's storage from %s", qPrintable(from));
        QDir(partial).removeRecursively();
        return false;
    }
    return true;
}

} // namespace WebProfile
