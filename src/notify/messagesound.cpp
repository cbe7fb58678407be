#include "notify/messagesound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace
{
constexpr char SoundUrl[] = "qrc:/html/Messaging.wav";
} // namespace

void playMessageSound()
{
    // Loaded once and kept, so each message only starts it.
    static QPointer<QSoundEffect> effect;
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl(QLatin1String(SoundUrl)));
    }
    effect->play();
}
