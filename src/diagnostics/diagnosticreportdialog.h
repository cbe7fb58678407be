#pragma once

#include "diagnostics/diagnosticreport.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QNetworkCookieJar;

// Help > "Save Diagnostic Report…": says what the report holds, lets the
// user add the crash dumps (with a warning) and saves the archive.
class DiagnosticReportDialog : public QDialog
{
    Q_OBJECT

public:
    // `sessionCookies`: the client's session, whose values the report must not hold.
    explicit DiagnosticReportDialog(QNetworkCookieJar *sessionCookies, QWidget *parent = nullptr);

    // What the running client puts into its report.
    DiagnosticReport::Options options() const;
    // Saves the report there; tells the user how it went.
    bool saveTo(const QString &path);
    QCheckBox *includeDumpsBox() const { return m_includeDumps; }
    bool dumpWarningShown() const;

    // The folder and name the file dialog offers.
    static QString suggestedPath();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFileAndSave();

    QPointer<QNetworkCookieJar> m_sessionCookies;
    QCheckBox *m_includeDumps = nullptr;
    QLabel *m_dumpWarning = nullptr;
};
