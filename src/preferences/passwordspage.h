#pragma once

class QWidget;

// The saved-passwords list that the "Others" page embeds.
QWidget *createPasswordsWidget(QWidget *parent);
