#pragma once

#include <QMessageBox>

// The one way the client asks the user a question or tells them something in
// a message box. Tests queue answers in advance so that no box ever blocks.
class MessageBox
{
public:
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                                       QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::No);
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // A box the caller built (own button texts, informative text); answered
    // from the queue like the others. Recorded as "title|text|informative".
    static QMessageBox::StandardButton exec(QMessageBox &box);

    // For tests: the next boxes return these answers, in order, without
    // showing anything.
    static void queueAnswer(QMessageBox::StandardButton answer);
    // For tests: the boxes shown since the last clearShownBoxes(), each as
    // "title|text". Nothing is remembered before a test first clears the list.
    static QStringList shownBoxes();
    static void clearShownBoxes();
    // End-to-end tests answer the real client's boxes through this variable:
    // button names, comma-separated, used in order ("Ok,Cancel").
    static constexpr char AnswersVariable[] = "KESTRELHUB_TEST_ANSWERS";
};
