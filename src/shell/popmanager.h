#pragma once

#include "shell/basewindow.h"

// A small browser window for pages opened as new windows. It deletes itself
// when closed; "quit" in its menus closes only this window.
class PopManager : public BaseWindow
{
    Q_OBJECT

public:
    explicit PopManager(QWidget *parent = nullptr);

    WebView *currentWebView() const override { return m_webView; }
    void loadHomePage() override;
    SuperMainMenu *superMainMenu() const override { return m_superMenu; }

    // Two thirds of the available area, centred.
    static QRect defaultGeometry(const QRect &available);

public slots:
    void exitApp() override;
    void webTitleChanged(const QString &title);

private:
    WebView *m_webView = nullptr;
    SuperMainMenu *m_superMenu = nullptr;
};
