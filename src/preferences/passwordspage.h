#pragma once

class QWidget;

// The saved-passwords list that the "Others" page embeds. Until the list
// widget exists in this build, an empty placeholder stands in for it.
QWidget *createPasswordsWidget(QWidget *parent);
