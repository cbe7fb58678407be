#pragma once

#include <QLabel>

// A label that shows a text too wide for it elided in the middle, so both the
// start and the end of a long file name stay readable. The text itself is kept.
class SqueezeLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SqueezeLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
