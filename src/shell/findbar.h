#pragma once

#include <QPointer>
#include <QWebEngineFindTextResult>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineView;

// The bar that finds text in a view's page. It floats over the top right of
// the page, one per view, created the first time it is asked for.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWebEngineView *view);

    // The view's bar, made on first use.
    static FindBar *of(QWebEngineView *view);

    // Shows the bar with its text selected and the matches highlighted again.
    void open();
    // Hides the bar and clears the highlight.
    void close();

    QString text() const;
    QString countText() const;
    QWebEngineFindTextResult result() const { return m_result; }

    // "3 of 12"; "No matches" for a search that found nothing; empty while
    // nothing is searched for.
    static QString countText(const QString &searched, int activeMatch, int numberOfMatches);

public slots:
    void findNext();
    void findPrevious();

signals:
    // After every search the page has answered.
    void resultChanged(const QWebEngineFindTextResult &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void searchTextChanged();
    void showResult(const QWebEngineFindTextResult &result);
    void place();

    QPointer<QWebEngineView> m_view;
    QLineEdit *m_edit = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_close = nullptr;
    QWebEngineFindTextResult m_result;
    QString m_searched;
};
