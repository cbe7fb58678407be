/*
 * Shows the install question and the failure warning through the application's MessageBox helper,
 * with every text translated in the Downloader context.
 */
#include "update/installquestion.h"

#include "app/messagebox.h"

#include <QCoreApplication>
#include <QDir>

// With closeOnQuit, aboutToQuit closes the box, so the box does not hold up the quit. Because the
// box is the receiver, the connection ends when the box is destroyed at return.
bool askToInstallUpdate(bool closeOnQuit)
{
    // Translated in the downloader's context, where the question is first asked.
    QMessageBox box;
    if (closeOnQuit)
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &box, &QMessageBox::close);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setButtonText(QMessageBox::Ok, QCoreApplication::translate("Downloader", "Ok"));
    box.setButtonText(QMessageBox::Cancel, QCoreApplication::translate("Downloader", "Update for next time"));
    box.setText(
        QLatin1String("<h3>") +
        QCoreApplication::translate("Downloader", "Kestrelhub Downloaded Completed Whether to install the update?") +
        QLatin1String("</h3>"));
    box.setInformativeText(QCoreApplication::translate("Downloader", "Click \"OK\" to begin installing the update"));
    // Only the Ok button counts as yes. Cancel, labelled as a later install, and any other way of
    // closing the box give false.
    return MessageBox::exec(box, MessageBox::TrustDecision) == QMessageBox::Ok;
}

// The reason fills %1, and the path, shown with the platform's separators, fills %2.
void reportInstallerNotStarted(const QString &path, const QString &reason)
{
    MessageBox::warning(nullptr, QCoreApplication::translate("Downloader", "Kestrelhub Update"),
                        QCoreApplication::translate("Downloader", "The update could not be installed: %1.\n\n"
                                                                  "Installer: %2")
                            .arg(reason, QDir::toNativeSeparators(path)));
}
