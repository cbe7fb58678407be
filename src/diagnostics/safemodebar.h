#pragma once

#include <QToolBar>

// The bar over the page in safe mode: says what is left out and offers to
// start normally again.
class SafeModeBar : public QToolBar
{
    Q_OBJECT

public:
    SafeModeBar(bool afterCrashes, QWidget *parent = nullptr);

signals:
    void restartNormallyRequested();
};
