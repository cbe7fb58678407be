#pragma once

#include "diagnostics/connectionchecker.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QPushButton;

// The "Network Test" window: runs the connection check step by step and
// shows each step's result and what to do next. It never blocks other
// windows; closing it ends the check.
class ConnectionCheckWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectionCheckWindow(QWidget *parent = nullptr);

    // The one open window, made when there is none; shown, raised and checking.
    static ConnectionCheckWindow *showFor(const ConnectionCheck::Target &target);
    // The check the pages' own settings call for: the service's home page
    // through the proxy the pages use.
    static ConnectionCheck::Target pagesTarget();

    void start(const ConnectionCheck::Target &target);
    ConnectionChecker *checker() const { return m_checker; }
    QString summaryText() const;
    QString stepText(int index) const;

signals:
    void helpSiteRequested();

private:
    void showStep(int index);
    void showFinished();

    ConnectionChecker *m_checker = nullptr;
    QLabel *m_summary = nullptr;
    struct Row {
        QLabel *mark = nullptr;
        QLabel *title = nullptr;
        QLabel *time = nullptr;
        QLabel *details = nullptr;
    };
    QVector<Row> m_rows;
    QPushButton *m_runAgain = nullptr;
    QPushButton *m_copy = nullptr;
};
