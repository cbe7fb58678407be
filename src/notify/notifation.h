#pragma once

#include <QObject>
#include <QString>

// "msgnotifation" in a pop-up's own page: the click on the box comes back here.
class Notifation : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The whole notification text; the web app finds the message by it.
    QString id;

public slots:
    void msgClicked();

signals:
    void closeMsg();
};
