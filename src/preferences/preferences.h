#pragma once

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QVector>

#include "settings/settings.h"

class QAbstractButton;
class QComboBox;
class QListWidgetItem;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui
{
class Preferences;
}

// The settings dialog: nine pages, each showing part of the settings store.
// Ok and Apply write everything back; the application re-applies what can
// change while running when settingsSaved() arrives.
class Preferences : public QDialog
{
    Q_OBJECT

public:
    explicit Preferences(QWidget *parent = nullptr);
    ~Preferences() override;

    // How long a proxy test waits for an answer.
    static constexpr int ProxyTestTimeoutMs = 20000;
    void setProxyTestTimeout(int milliseconds) { m_proxyTestTimeoutMs = milliseconds; }

signals:
    // After Ok or Apply has written the settings.
    void settingsSaved();

private slots:
    void saveSettings();
    void setManualProxyConfigurationEnabled(bool state);
    void buttonClicked(QAbstractButton *button);
    void showStackedPage(QListWidgetItem *item);
    void testProxy();
    void replyFinished(QNetworkReply *reply);
    void chooseDownPath();
    void on_ClearBrowsingData_clicked();
    void showPassManager(bool state);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // A setting as the dialog shows it (compared to tell whether the user
    // changed it) and the value saving writes (none: not written).
    struct ShownSetting {
        SettingKey key;
        QVariant shown;
        QVariant value;
    };
    QVector<ShownSetting> shownSettings() const;

    void loadSettings();
    void loadFontSettings();
    void loadDoNotDisturb();
    void fillFontFamilies();
    void loadProxyPassword();
    bool saveProxyPassword();

    Ui::Preferences *ui;
    QNetworkAccessManager *proxyTester = nullptr;
    QPointer<QWidget> passwordsWidget;
    bool passwordsVisible = false;
    int m_proxyTestTimeoutMs = ProxyTestTimeoutMs;
    // The proxy test now waiting for its answer.
    QPointer<QNetworkReply> m_runningTest;
    bool m_fontFamiliesFilled = false;
    // What the controls showed when filled or last saved, in the order of
    // shownSettings().
    QVector<QVariant> m_savedShown;
    // The proxy password as the secret store last gave it; the field is
    // written back only when it was read (or typed) and then changed.
    bool m_passwordRequested = false;
    bool m_passwordKnown = false;
    QString m_storedPassword;
};
