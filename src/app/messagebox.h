#pragma once

#include <QMessageBox>

// The one way the client asks the user a question or tells them something in
// a message box. Tests queue answers in advance so that no box ever blocks.
class MessageBox
{
public:
    // What a box decides. A trust decision lets a site in despite its
    // certificate, grants a device, or runs downloaded code: only the user
    // makes it, never an answer queued from outside the process.
    enum Stakes { Ordinary, TrustDecision };

    static QMessageBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::No, Stakes stakes = Ordinary);
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // A box the caller built (own button texts, informative text); answered
    // from the queue like the others. Recorded as "title|text|informative".
    static QMessageBox::StandardButton exec(QMessageBox &box, Stakes stakes = Ordinary);

    // For tests in this process: the next boxes, of any stakes, return these
    // answers, in order, without showing anything.
    static void queueAnswer(QMessageBox::StandardButton answer);
    // For the client the end-to-end tests drive (kestrelhub-testhooks, see
    // testhooks.h): the next ordinary boxes return these answers, in order;
    // trust decisions are still shown and leave the queue as it is.
    static void queueOrdinaryAnswer(QMessageBox::StandardButton answer);
    // For tests: the boxes shown since the last clearShownBoxes(), each as
    // "title|text". Nothing is remembered before a test first clears the list.
    static QStringList shownBoxes();
    static void clearShownBoxes();
};
