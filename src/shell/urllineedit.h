#pragma once

#include <QLineEdit>
#include <QUrl>

class QToolButton;

// The browser toolbar's address field: the page's favicon at the left edge
// and a button that clears the text at the right edge.
class UrlLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit UrlLineEdit(QWidget *parent = nullptr);

    QUrl url() const;
    void setUrl(const QUrl &url);
    void setFavIcon(const QIcon &icon);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateClearButton();

    QToolButton *m_favButton = nullptr;
    QToolButton *m_clearButton = nullptr;
};
