#include "app/messagebox.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QTimer>

namespace
{

// Answers the next box that is really shown with `button`; its text is
// kept in `shown`.
class ShownBoxAnswerer : public QObject
{
public:
    explicit ShownBoxAnswerer(QMessageBox::StandardButton button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown = box->text();
            m_timer.stop();
            box->button(button)->click();
        });
        m_timer.start(10);
    }
    QString shown;

private:
    QTimer m_timer;
};

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: no test has asked for the shown boxes yet.
    void boxesAreKeptOnlyOnceATestAsks()
    {
        for (int i = 0; i < 3; ++i) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Built box"));
            MessageBox::queueAnswer(QMessageBox::Ok);
            QCOMPARE(MessageBox::exec(box), QMessageBox::Ok);
            MessageBox::queueAnswer(QMessageBox::Ok);
            QCOMPARE(MessageBox::information(nullptr, QStringLiteral("Title"), QStringLiteral("Plain box")),
                     QMessageBox::Ok);
        }
        QVERIFY(MessageBox::shownBoxes().isEmpty());

        MessageBox::clearShownBoxes();
        QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Built box"));
        box.setInformativeText(QStringLiteral("More"));
        MessageBox::queueAnswer(QMessageBox::Ok);
        MessageBox::exec(box);
        QCOMPARE(MessageBox::shownBoxes(), QStringList{QStringLiteral("Title|Built box|More")});
    }

    // Answers queued for the test client never decide whether to trust a
    // site, grant a device or run an installer: the user sees those boxes,
    // and the answers wait for the next ordinary box.
    void ordinaryAnswersNeverMakeTrustDecisions_data()
    {
        QTest::addColumn<bool>("builtBox");
        QTest::newRow("question") << false;
        QTest::newRow("built box") << true;
    }
    void ordinaryAnswersNeverMakeTrustDecisions()
    {
        QFETCH(bool, builtBox);
        MessageBox::queueOrdinaryAnswer(QMessageBox::Yes);
        ShownBoxAnswerer user(QMessageBox::No);
        QMessageBox::StandardButton answer;
        if (builtBox) {
            QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Install the update?"),
                            QMessageBox::Yes | QMessageBox::No);
            answer = MessageBox::exec(box, MessageBox::TrustDecision);
        } else {
            answer =
                MessageBox::question(nullptr, QStringLiteral("Certificate Error"), QStringLiteral("Continue anyway?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No, MessageBox::TrustDecision);
        }
        QCOMPARE(answer, QMessageBox::No);
        QVERIFY(!user.shown.isEmpty());
        // The queued answer is still there for an ordinary box.
        QCOMPARE(MessageBox::question(nullptr, QStringLiteral("Notice"), QStringLiteral("Go on?")), QMessageBox::Yes);
    }
};

KH_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
