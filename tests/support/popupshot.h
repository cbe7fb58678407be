#pragma once

class QWidget;

// Whether a notification pop-up, as drawn now, shows dark text on its
// title's line (84 px from the left of the 370 x 80 box, 17 px down).
bool popupShowsTitle(QWidget *popup);
