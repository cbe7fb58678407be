#pragma once

#include "notify/notifation.h"

#include <QWebEngineView>

class QSound;

// One desktop notification: a small frameless box that slides into the
// bottom-right corner of the work area, stays 7 s, and on a click opens the
// message in the main window. It deletes itself when it closes.
class Popup : public QWebEngineView
{
    Q_OBJECT

public:
    explicit Popup(QWidget *parent = nullptr);

    void showMessage(const QString &icon, const QString &title, const QString &content, const QString &text);

    // Where a pop-up of this size starts and ends its slide in a work area.
    static QRect slideStart(const QRect &workArea, const QSize &size);
    static QRect slideEnd(const QRect &workArea, const QSize &size);

    static constexpr int LifeTimeMs = 7000;
    static constexpr int SlideMs = 100;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void closeNow();

    Notifation notification;
    QSound *sound = nullptr;
    int timerId = 0;
};
