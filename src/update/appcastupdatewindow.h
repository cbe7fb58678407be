#pragma once

#include <QWidget>

class AvailableUpdate;
class QLabel;
class QPushButton;

// Offers a newer release: what it is, its release notes, and the choice to
// skip it, be reminded later, or download it.
class AppcastUpdateWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AppcastUpdateWindow(QWidget *parent = nullptr);

    void UpdateWindowWithCurrentProposedUpdate(const AvailableUpdate &update);
    // For a check the user started: skipping or postponing makes no sense.
    void hideSkipAndRemindButtons();

    // Release notes mark line breaks with these two characters.
    static constexpr char LineBreakMarker[] = "\\n";
    static QString releaseNotesText(const QString &notes);

signals:
    void skipRequested();
    void remindRequested();
    void installRequested();

private:
    QString m_versionTemplate;
    QLabel *m_newVersionLabel;
    QLabel *m_releaseNotes;
    QPushButton *m_skipButton;
    QPushButton *m_remindButton;
    QPushButton *m_installButton;
};
