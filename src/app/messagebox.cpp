/*
 * Every box goes through ask or exec, which first records its text and then either returns a
 * queued answer or shows the box modally. Answers queued by tests come first from the general
 * queue, which any box may take. After that they come from the ordinary queue, which only
 * Ordinary-stakes boxes take, so a higher-stakes box with only ordinary answers queued is really
 * shown. Recording stays off until clearShownBoxes is first called.
 */
#include "app/messagebox.h"

#include <QQueue>

namespace {

QQueue<QMessageBox::StandardButton> &queuedAnswers()
{
    static QQueue<QMessageBox::StandardButton> answers;
    return answers;
}

QQueue<QMessageBox::StandardButton> &queuedOrdinaryAnswers()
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

void record(const QString &box)
{
    if (recordingShownBoxes())
        shownList().append(box);
}

// The answer queued for a box of these stakes, if any.
bool takeQueuedAnswer(MessageBox::Stakes stakes, QMessageBox::StandardButton *answer)
{
    if (!queuedAnswers().isEmpty()) {
        *answer = queuedAnswers().dequeue();
        return true;
    }
    // A higher-stakes box never takes an ordinary answer, so a test that queues only those still
    // stops at such a box.
    if (stakes == MessageBox::Ordinary && !queuedOrdinaryAnswers().isEmpty()) {
        *answer = queuedOrdinaryAnswers().dequeue();
        return true;
    }
    return false;
}

QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                MessageBox::Stakes stakes)
{
    // Recorded before any answer is taken, so answered boxes appear in shownBoxes too; each entry
    // reads "title|text".
    record(title + QLatin1Char('|') + text);
    QMessageBox::StandardButton answer;
    if (takeQueuedAnswer(stakes, &answer))
        return answer;
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QMessageBox::StandardButton MessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, Stakes stakes)
{
    return ask(QMessageBox::Question, parent, title, text, buttons, defaultButton, stakes);
}

QMessageBox::StandardButton MessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons)
{
    // Information boxes have no default button and, like warnings, always count as Ordinary
    // stakes.
    return ask(QMessageBox::Information, parent, title, text, buttons, QMessageBox::NoButton, Ordinary);
}

QMessageBox::StandardButton MessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return ask(QMessageBox::Warning, parent, title, text, buttons, defaultButton, Ordinary);
}

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box, Stakes stakes)
{
    QString shown = box.windowTitle() + QLatin1Char('|') + box.text();
    // The informative text is added as a third part only when present, so a box without it is
    // recorded the same way ask records one.
    if (!box.informativeText().isEmpty())
        shown += QLatin1Char('|') + box.informativeText();
    record(shown);
    QMessageBox::StandardButton answer;
    if (takeQueuedAnswer(stakes, &answer))
        return answer;
    return QMessageBox::StandardButton(box.exec());
}

void MessageBox::queueAnswer(QMessageBox::StandardButton answer)
{
    queuedAnswers().enqueue(answer);
}

void MessageBox::queueOrdinaryAnswer(QMessageBox::StandardButton answer)
{
    queuedOrdinaryAnswers().enqueue(answer);
}

QStringList MessageBox::shownBoxes()
{
    return shownList();
}

void MessageBox::clearShownBoxes()
{
    shownList().clear();
    // Clearing also starts recording, so a test calls this before the boxes it wants to inspect.
    recordingShownBoxes() = true;
}
