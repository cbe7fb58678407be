/*
 * Picks a default path for a saved screenshot and asks the user for the final one through a file
 * dialog. Paths queued with queueAnswer are handed out in order instead of showing the dialog, and
 * every start path passed in is recorded until clearAsked, so callers can supply answers and check
 * what was asked.
 */
#include "screenshot/imagesavedialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QImageWriter>
#include <QQueue>
#include <QStandardPaths>

namespace
{

constexpr char DefaultSuffix[] = "png";
constexpr char FileTimeFormat[] = "yyyyMMddhhmmss";

QQueue<QString> &queuedAnswers()
{
    static QQueue<QString> answers;
    return answers;
}

QStringList &askedList()
{
    static QStringList asked;
    return asked;
}

} // namespace

QString ImageSaveDialog::proposedPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Without a desktop folder the current directory is used; the name ends in a 14-digit local
    // timestamp down to the second, then .png.
    if (folder.isEmpty())
        folder = QDir::currentPath();
    return folder + QLatin1Char('/') + QCoreApplication::translate("shootwidget", "KHScreenshot") +
           QDateTime::currentDateTime().toString(QLatin1String(FileTimeFormat)) + QLatin1Char('.') +
           QLatin1String(DefaultSuffix);
}

QString ImageSaveDialog::getSavePath(QWidget *parent, const QString &startPath)
{
    // The start path is recorded even when a queued answer is returned.
    askedList().append(startPath);
    if (!queuedAnswers().isEmpty())
        return queuedAnswers().dequeue();

    QFileDialog dialog(parent, QCoreApplication::translate("shootwidget", "Save As"), startPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList types;
    for (const QByteArray &type : QImageWriter::supportedMimeTypes())
        types << QString::fromLatin1(type);
    // The filters list every image type the writer supports, with PNG preselected; the default
    // suffix is appended when the chosen name has none.
    dialog.setMimeTypeFilters(types);
    dialog.selectMimeTypeFilter(QLatin1String("image/") + QLatin1String(DefaultSuffix));
    dialog.setDefaultSuffix(QLatin1String(DefaultSuffix));
    dialog.selectFile(startPath);
    // Cancelling, or accepting with no file selected, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ImageSaveDialog::queueAnswer(const QString &path)
{
    queuedAnswers().enqueue(path);
}

QStringList ImageSaveDialog::askedPaths()
{
    return askedList();
}

void ImageSaveDialog::clearAsked()
{
    // Only the record of asked paths is cleared; queued answers remain.
    askedList().clear();
}
