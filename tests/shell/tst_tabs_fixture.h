#pragma once

#include "settings/settings.h"
#include "shell/basewindow.h"
#include "shell/supermainmenu.h"
#include "shell/tabwidget.h"
#include "shell/webview.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A window that hosts either one view or a tab widget and only counts what
// "quit" would do, so a test never ends the application.
class TestWindow : public BaseWindow
{
public:
    WebView *currentWebView() const override { return tabs ? tabs->currentWebView() : view; }
    void loadHomePage() override
    {
        if (WebView *current = currentWebView())
            current->load(QUrl(homePageUrl()));
    }
    SuperMainMenu *superMainMenu() const override { return menu; }
    void exitApp() override { ++exitCount; }

    WebView *view = nullptr;
    TabWidget *tabs = nullptr;
    SuperMainMenu *menu = nullptr;
    int exitCount = 0;
};

// Serves a tiny page titled after its path for every GET, so that views load
// real pages quickly and every address shows where it came from.
class LocalPages : public QTcpServer
{
public:
    LocalPages()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    const QByteArray body = "<html><head><title>" + QString::fromLatin1(path).toHtmlEscaped().toUtf8() +
                                            "</title></head><body><p>page</p></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QUrl url(const QString &path) const { return QUrl(base() + path); }
};

inline void clearSettings()
{
    QSettings(QStringLiteral("kestrelhub"), QStringLiteral("kestrelhub")).clear();
}
