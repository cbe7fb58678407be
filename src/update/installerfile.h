#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One open descriptor of a downloaded installer. Its digest is read and the
// program started through the same descriptor, so what was checked is what
// runs, whatever happens to the name in between.
class InstallerFile
{
public:
    // Opens the file without following a link and accepts it only when it is
    // a regular file of this user's that nobody else may change.
    explicit InstallerFile(const QString &path);
    ~InstallerFile();
    InstallerFile(const InstallerFile &) = delete;
    InstallerFile &operator=(const InstallerFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why the last step failed, for the user.
    QString errorString() const { return m_error; }

    // The SHA-256 of the file's bytes; empty when they cannot be read.
    QByteArray sha256();
    // Makes the file runnable by its owner alone and starts it, detached,
    // with these arguments. False, with errorString(), when it did not start.
    bool startDetached(const QStringList &arguments);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
