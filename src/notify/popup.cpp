#include "notify/popup.h"

#include "network/webrequestinterceptor.h"
#include "app/heaptrim.h"
#include "notify/popupcontent.h"
#include "settings/settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSoundEffect>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

constexpr char TemplateResource[] = ":/html/index.html";
constexpr char SoundResource[] = "qrc:/html/Messaging.wav";
constexpr char ChannelName[] = "msgnotifation";
// A base inside the resources lets the page load the web channel client.
constexpr char PageBaseUrl[] = "qrc:/html/index.html";
constexpr int Margin = 20;
constexpr QSize PopupSize(372, 82); // the 370 x 80 box and its border
// The ready pop-up is made once the shown one has slid in and painted.
constexpr int ReadyPopupDelayMs = 1000;

QPointer<Popup> readyPopup;
// The pop-up shown last. Every pop-up ends its slide at the same place, so
// the newest one hides all the others.
QPointer<Popup> newestPopup;

// The pop-ups' own profile: scripts that the default profile runs in pages
// of every origin may open a second channel client in the pop-up page and
// take its answers. Nothing of a pop-up is kept on disk. Avatars come from
// outside, so the analytics host stays blocked here as in the windows.
QWebEngineProfile *popupProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(qApp);
        profile->setUrlRequestInterceptor(new WebUrlRequestInterceptor(profile));
    }
    return profile;
}

QString pageTemplate()
{
    QFile file{QLatin1String(TemplateResource)};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Could not read the notification page %s", TemplateResource);
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

Popup::Popup(QWidget *parent) : QWebEngineView(parent)
{
    setStyleSheet(QStringLiteral("QWebEngineView{background-color: transparent;}"));
    resize(PopupSize);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);

    setPage(new QWebEnginePage(popupProfile(), this));
    auto *channel = new QWebChannel(this);
    channel->registerObject(QLatin1String(ChannelName), &notification);
    page()->setWebChannel(channel);

    connect(&notification, &Notifation::closeMsg, this, &QWidget::close);
}

Popup *Popup::create()
{
    Popup *popup = readyPopup ? readyPopup.data() : new Popup;
    readyPopup.clear();
    QTimer::singleShot(ReadyPopupDelayMs, qApp, &Popup::prepareNext);
    return popup;
}

void Popup::prepareNext()
{
    if (readyPopup)
        return;
    // One still on screen under the newest comes back once that has covered it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *popup = qobject_cast<Popup *>(widget);
        if (popup && popup != newestPopup && popup->isVisible())
            return;
    }
    readyPopup = new Popup;
    connect(readyPopup->page(), &QWebEnginePage::loadFinished, readyPopup, &Popup::warmUp);
    readyPopup->loadPage(QString(), QString(), QString());
}

void Popup::closeEvent(QCloseEvent *event)
{
    QWebEngineView::closeEvent(event);
    if (readyPopup == this)
        return;
    if (timerId) {
        killTimer(timerId);
        timerId = 0;
    }
    notification.id.clear();
    // A closed pop-up waits for the next notification instead of a new one
    // being made: every new view brings a drawing context of its own, and
    // what those leave behind adds up over a day of messages.
    if (!readyPopup) {
        readyPopup = this;
        // Each message is a page of its own; nobody goes back to them.
        history()->clear();
        loadPage(QString(), QString(), QString());
    } else {
        deleteLater();
    }
    // The page it showed leaves freed heap behind; give it back.
    scheduleHeapTrim();
}

void Popup::warmUp()
{
    disconnect(page(), &QWebEnginePage::loadFinished, this, &Popup::warmUp);
    if (isVisible())
        return; // already showing a notification
    // Shown once where nobody sees it: the window and its drawing surface
    // exist from now on, which otherwise costs the notification 20 ms or more.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

void Popup::deleteAll()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<Popup *>(widget))
            delete popup;
    }
}

void Popup::loadPage(const QString &icon, const QString &title, const QString &content)
{
    setHtml(PopupContent::fillTemplate(pageTemplate(), icon, title, content), QUrl(QLatin1String(PageBaseUrl)));
}

QRect Popup::slideStart(const QRect &workArea, const QSize &size)
{
    return QRect(QPoint(workArea.right(), workArea.bottom() - Margin - size.height()), size);
}

QRect Popup::slideEnd(const QRect &workArea, const QSize &size)
{
    return QRect(QPoint(workArea.right() - Margin - size.width(), workArea.bottom() - Margin - size.height()), size);
}

void Popup::showMessage(const QString &icon, const QString &title, const QString &content, const QString &text)
{
    notification.id = text;
    const PopupContent::Texts shown = PopupContent::splitTitle(title, content);
    loadPage(icon, shown.title, shown.content);

    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect start = slideStart(workArea, size());
    setGeometry(start);
    show();
    auto *slide = new QPropertyAnimation(this, "geometry", this);
    slide->setDuration(SlideMs);
    slide->setStartValue(start);
    slide->setEndValue(slideEnd(workArea, size()));
    // Once this one has slid over the one before, the older pop-up cannot be
    // seen or clicked any more and only holds its page: close it.
    QPointer<Popup> covered = newestPopup;
    newestPopup = this;
    if (covered && covered != this) {
        connect(slide, &QAbstractAnimation::finished, covered, [covered] {
            // Unless it has come back for a newer notification meanwhile.
            if (covered && covered != newestPopup)
                covered->close();
        });
    }
    slide->start(QAbstractAnimation::DeleteWhenStopped);

    timerId = startTimer(LifeTimeMs, Qt::CoarseTimer);

    if (readBool(Keys::IsNotificationSound)) {
        // Made only when it will play: opening the audio device costs time.
        if (!sound) {
            sound = new QSoundEffect(this);
            sound->setSource(QUrl(QLatin1String(SoundResource)));
        }
        sound->play();
    }
}

void Popup::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId) {
        close();
        return;
    }
    QWebEngineView::timerEvent(event);
}
