#pragma once

#include "notify/notifation.h"

#include <QWebEngineView>

class QSoundEffect;

// One desktop notification: a small frameless box that slides into the
// bottom-right corner of the work area, stays 7 s, and on a click opens the
// message in the main window. Once closed it waits, hidden, to show the next
// notification, or deletes itself when another already waits.
class Popup : public QWebEngineView
{
    Q_OBJECT

public:
    explicit Popup(QWidget *parent = nullptr);

    // The pop-up for the next notification. After the first one, a pop-up
    // whose page process already runs is kept ready, so a notification does
    // not wait for a process to start.
    static Popup *create();
    // Deletes every pop-up, the ready one included; their pages must go
    // before the profile they share, which the application object owns.
    static void deleteAll();

    void showMessage(const QString &icon, const QString &title, const QString &content, const QString &text);

    // Where a pop-up of this size starts and ends its slide in a work area.
    static QRect slideStart(const QRect &workArea, const QSize &size);
    static QRect slideEnd(const QRect &workArea, const QSize &size);

    static constexpr int LifeTimeMs = 7000;
    static constexpr int SlideMs = 100;

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    static void prepareNext();
    void warmUp();
    void loadPage(const QString &icon, const QString &title, const QString &content);

    Notifation notification;
    QSoundEffect *sound = nullptr;
    int timerId = 0;
};
