#pragma once

#include <QTableView>

// The download list's view: Delete or Backspace takes the current row out of
// the list (only the list; the stored records stay).
class EditTableView : public QTableView
{
    Q_OBJECT

public:
    explicit EditTableView(QWidget *parent = nullptr);

public slots:
    void removeOne();
    void removeAll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
