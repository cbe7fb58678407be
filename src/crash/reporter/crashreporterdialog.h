#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// What the user sees after the client crashed: that it crashed, where the
// crash report was kept, and the choice to restart the client or to show the
// report in its folder. Nothing is sent anywhere: the report may hold parts of
// the pages that were open, so it leaves this computer only if the user sends
// it.
class CrashReporterDialog : public QDialog
{
    Q_OBJECT

public:
    // `dumpPath` may be empty or name no file (the dump could not be written).
    CrashReporterDialog(const QString &dumpPath, const QString &clientProgram, QWidget *parent = nullptr);

    bool hasDump() const { return m_hasDump; }
    QPushButton *restartButton() const { return m_restart; }
    QPushButton *safeModeButton() const { return m_safeMode; }
    QPushButton *showButton() const { return m_show; }

signals:
    // The client was started again (with its process id).
    void clientRestarted(qint64 pid);

private:
    void restartClient(const QStringList &arguments);
    void showDump();

    QString m_dumpPath;
    QString m_clientProgram;
    bool m_hasDump = false;
    QLabel *m_details = nullptr;
    QPushButton *m_restart = nullptr;
    QPushButton *m_safeMode = nullptr;
    QPushButton *m_show = nullptr;
};
