#include "app/messagebox.h"

#include <QQueue>

namespace {

QQueue<QMessageBox::StandardButton> &queuedAnswers()
{
    static QQueue<QMessageBox::StandardButton> answers;
    return answers;
}

QStringList &shownList()
{
    static QStringList shown;
    return shown;
}

// Texts of boxes (certificate and permission questions among them) are kept
// only once a test has asked for them.
bool &recordingShownBoxes()
{
    static bool recording = false;
    return recording;
}

QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (recordingShownBoxes())
        shownList().append(title + QLatin1Char('|') + text);
    if (!queuedAnswers().isEmpty())
        return queuedAnswers().dequeue();
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QMessageBox::StandardButton MessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return ask(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    return ask(QMessageBox::Information, parent, title, text, buttons, QMessageBox::NoButton);
}

QMessageBox::StandardButton MessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return ask(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

void MessageBox::queueAnswer(QMessageBox::StandardButton answer)
{
    queuedAnswers().enqueue(answer);
}

QStringList MessageBox::shownBoxes()
{
    return shownList();
}

void MessageBox::clearShownBoxes()
{
    shownList().clear();
    recordingShownBoxes() = true;
}
