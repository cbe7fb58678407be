#include "app/messagebox.h"
#include "app/startup.h"
#include "app/testhooks.h"

#include <QMetaEnum>

// The client as the end-to-end tests start it: the product's start-up, with
// ordinary message boxes answered from the environment. Built only with
// KH_TEST_HOOKS and never installed; the product binary has none of this.
namespace
{

void queueAnswersFromEnvironment()
{
    const QMetaObject &meta = QMessageBox::staticMetaObject;
    const QMetaEnum buttons = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
    const QString names = qEnvironmentVariable(TestHooks::AnswersVariable);
    for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool known = false;
        const int value = buttons.keyToValue(name.trimmed().toLatin1().constData(), &known);
        if (known)
            MessageBox::queueOrdinaryAnswer(QMessageBox::StandardButton(value));
    }
}

} // namespace

int main(int argc, char **argv)
{
    queueAnswersFromEnvironment();
    return runKestrelhub(argc, argv);
}
