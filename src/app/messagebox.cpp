#include "app/messagebox.h"

#include <QMetaEnum>
#include <QQueue>

namespace {

QQueue<QMessageBox::StandardButton> answersFromEnvironment()
{
    QQueue<QMessageBox::StandardButton> answers;
    const QMetaObject &meta = QMessageBox::staticMetaObject;
    const QMetaEnum buttons = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
    const QString names = qEnvironmentVariable(MessageBox::AnswersVariable);
    for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool known = false;
        const int value = buttons.keyToValue(name.trimmed().toLatin1().constData(), &known);
        if (known)
            answers.enqueue(QMessageBox::StandardButton(value));
    }
    return answers;
}

QQueue<QMessageBox::StandardButton> &queuedAnswers()
{
    static QQueue<QMessageBox::StandardButton> answers = answersFromEnvironment();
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

QMessageBox::StandardButton MessageBox::exec(QMessageBox &box)
{
    QString record = box.windowTitle() + QLatin1Char('|') + box.text();
    if (!box.informativeText().isEmpty())
        record += QLatin1Char('|') + box.informativeText();
    shownList().append(record);
    if (!queuedAnswers().isEmpty())
        return queuedAnswers().dequeue();
    return QMessageBox::StandardButton(box.exec());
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
