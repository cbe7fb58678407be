/*
 * Renders the pop-up as it is now and reports whether any pixel in the 280 x 24 strip at (84, 14)
 * is darker than mid-grey.
 */
#include "popupshot.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

bool popupShowsTitle(QWidget *popup)
{
    const QImage image = popup->grab().toImage().copy(QRect(84, 14, 280, 24));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}
