#include "preferences/passwordspage.h"

#include "app/webapplication.h"
#include "passwords/autofill.h"
#include "passwords/autofillmanager.h"

#include <QWidget>

QWidget *createPasswordsWidget(QWidget *parent)
{
    // The controller exists once the application has set up its profile;
    // before that (a dialog opened by a test) the page stays empty.
    AutoFill *autoFill = khApp ? khApp->autoFill() : nullptr;
    if (!autoFill) {
        auto *placeholder = new QWidget(parent);
        placeholder->setObjectName(QStringLiteral("AutoFillManager"));
        return placeholder;
    }
    return new AutoFillManager(autoFill->passwordManager(), parent);
}
