#include "preferences/passwordspage.h"

#include <QWidget>

QWidget *createPasswordsWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("passwordsWidget"));
    return widget;
}
