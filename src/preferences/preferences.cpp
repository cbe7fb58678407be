/*
 * The preferences dialog fills its controls from stored settings at construction and records what
 * each control shows as a baseline. On Ok or Apply it writes only the settings whose shown value
 * moved away from that baseline, then takes the current values as the new baseline. Two pages are
 * filled lazily: the full font-family lists on the first visit to the font row, and the
 * saved-passwords widget on the first visit to the Others row. The proxy password is fetched
 * asynchronously from a secret store and written back only when it was read or typed. The proxy
 * test sends one GET through a dedicated access manager and guards it with a timeout.
 */
#include "preferences/preferences.h"

#include "app/messagebox.h"
#include "hotkeys/portalshortcuts.h"
#include "network/networkerrors.h"
#include "network/proxypasswordstore.h"
#include "network/replytimeout.h"
#include "notify/desktopnotifications.h"
#include "notify/donotdisturb.h"
#include "preferences/buildinfo.h"
#include "preferences/passwordspage.h"
#include "settings/endpoints.h"
#include "settings/settings.h"
#include "shell/spellcheck.h"
#include "shell/webprofile.h"
#include "ui_preferences.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace
{

constexpr int InitialWidth = 705;
constexpr int InitialHeight = 416;
// Rows of the page list whose page is filled when first shown.
constexpr int FontPageRow = 6;
// A row serves both as the index into the page list and as the page index of the stacked widget,
// because showStackedPage passes the row straight to setCurrentIndex.
constexpr int OthersPageRow = 8;

// The caption shown above the current page: the list item's text as rich-text bold.
QString captionText(const QListWidgetItem *item)
{
    return QLatin1String("<b>") + item->text() + QLatin1String("</b>");
}

// Reads with a fallback chosen by the caller. This is used where the fallback is the engine's live
// value rather than a fixed default.
QString readString(const SettingKey &key, const QString &fallback)
{
    return readSetting(QLatin1String(key.group), QLatin1String(key.key), fallback).toString();
}

int readNumber(const SettingKey &key, int fallback)
{
    return readSetting(QLatin1String(key.group), QLatin1String(key.key), fallback).toInt();
}

// The font controls and the engine's own value each shows while its key is absent.
struct FamilyControl {
    // A pointer to a Ui member, so one table can drive loading, filling and saving for all four
    // font boxes.
    QComboBox *Ui::Preferences::*combo;
    SettingKey key;
    QWebEngineSettings::FontFamily family;
};
// loadFontSettings, fillFontFamilies and shownSettings all iterate over the table in this order,
// so the four font keys always sit at the same indices of shownSettings.
const FamilyControl FamilyControls[] = {
    {&Ui::Preferences::fontStandard, Keys::StandardFont, QWebEngineSettings::StandardFont},
    {&Ui::Preferences::fontFantasy, Keys::FantasyFont, QWebEngineSettings::FantasyFont},
    {&Ui::Preferences::fontSansSerif, Keys::SansSerifFont, QWebEngineSettings::SansSerifFont},
    {&Ui::Preferences::fontSerif, Keys::SerifFont, QWebEngineSettings::SerifFont},
};

} // namespace

Preferences::Preferences(QWidget *parent) : QDialog(parent), ui(new Ui::Preferences)
{
    ui->setupUi(this);
    // With this attribute, every close() also deletes the dialog. Both Ok and Cancel therefore end
    // its life, and the ui is freed in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(InitialWidth, InitialHeight);

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    ui->buttonBox->button(QDialogButtonBox::Apply)->setText(tr("Apply"));
    connect(ui->listWidget, &QListWidget::currentItemChanged, this, &Preferences::showStackedPage);
    // The slot is connected before this call, so selecting row 0 already runs showStackedPage and
    // shows the first page.
    ui->listWidget->setCurrentRow(0);
    // Keyboard users start at the page list.
    ui->listWidget->setFocus();
    ui->caption->setText(captionText(ui->listWidget->item(0)));
    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &Preferences::buttonClicked);
    ui->networkTabs->setCurrentIndex(0);
    ui->proxyType->setCurrentIndex(0);

    // Must run before passwordsVisible, the proxy enablement and m_savedShown are taken from the
    // controls below. The toggled signals are connected only afterwards, so loading does not fire
    // their slots.
    loadSettings();

    // Kept only until the passwords widget exists. Until then, showPassManager updates this flag
    // instead of a widget.
    passwordsVisible = ui->allowPassManager->isChecked();
    connect(ui->allowPassManager, &QCheckBox::toggled, this, &Preferences::showPassManager);

    // Applied once by hand, because the toggled connection is made after loading and never reports
    // the loaded state. When manual proxy is checked, this also starts the password fetch.
    setManualProxyConfigurationEnabled(ui->manualProxy->isChecked());
    connect(ui->manualProxy, &QRadioButton::toggled, this, &Preferences::setManualProxyConfigurationEnabled);
    connect(ui->downButt, &QPushButton::clicked, this, &Preferences::chooseDownPath);

    // The baseline for saveSettings: entry i recorded here is compared with entry i of every later
    // shownSettings call.
    for (const ShownSetting &setting : shownSettings())
        m_savedShown << setting.shown;

    // Where the desktop gives programs no global hot keys: the way out.
    if (PortalShortcuts::unavailableInThisProcess()) {
        auto *note = new QLabel(tr("This desktop offers programs no global hot keys: bind the command-line actions "
                                   "(kestrelhub --toggle-window, --quick-action, --screen-capture) in its keyboard "
                                   "settings instead."),
                                this);
        note->setObjectName(QStringLiteral("hotKeysUnavailable"));
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Index 1 places the note just after the first item of the shortcuts layout.
        ui->shortcutsLayout->insertWidget(1, note);
    }

    ui->version->setText(versionLine(QCoreApplication::applicationVersion(), buildDate()));
    connect(ui->BtnTest, &QPushButton::clicked, this, &Preferences::testProxy);
}

Preferences::~Preferences()
{
    delete ui;
}

// Sets each control from the stored settings. The proxy password is requested here only when the
// stored proxy use is Manual.
void Preferences::loadSettings()
{
    ui->checkNotify->setChecked(readBool(Keys::IsNotification));
    ui->checkAutoStart->setChecked(readBool(Keys::IsAutoStart));
    ui->checkTabs->setChecked(readBool(Keys::IsCheckTabs));
    ui->checkBrowser->setChecked(readBool(Keys::IsCheckBrowser));
    ui->checkBoxSound->setChecked(readBool(Keys::IsNotificationSound));
    ui->checkSoftRender->setChecked(readBool(Keys::IsSoftwareRender));
    ui->allowPassManager->setChecked(readBool(Keys::SavePasswordsOnSites));
    ui->quitCheckBox->setChecked(readBool(Keys::IsQuitWhenClose));
    ui->checkSpelling->setChecked(readBool(Keys::CheckSpelling));
    loadDoNotDisturb();
    // The rows follow DesktopNotifications::Style.
    ui->messagesAs->setCurrentIndex(int(DesktopNotifications::chosenStyle()));

    // A value outside the three checks none of them.
    switch (readInt(Keys::UseProxyType)) {
    case int(ProxyUse::System):
        ui->systemProxy->setChecked(true);
        break;
    case int(ProxyUse::None):
        ui->noProxy->setChecked(true);
        break;
    case int(ProxyUse::Manual):
        ui->manualProxy->setChecked(true);
        // For System or None the password is not fetched now; setManualProxyConfigurationEnabled
        // fetches it if the user later picks manual.
        loadProxyPassword();
        break;
    }
    // A stored 0 selects row 0 (HTTP); any other value selects row 1, which testProxy treats as
    // SOCKS5. For example, a stored 5 shows row 1.
    ui->proxyType->setCurrentIndex(readInt(Keys::ProxyType) == 0 ? 0 : 1);
    ui->proxyServer->setText(readSetting(Keys::ProxyHostName).toString());
    // Without a stored port the field stays empty, and shownSettings relies on that to leave the
    // key absent.
    if (hasSetting(Keys::ProxyPort))
        ui->proxyPort->setText(QString::number(readInt(Keys::ProxyPort)));
    ui->proxyUsername->setText(readSetting(Keys::ProxyUsername).toString());

    ui->downLoc->setText(QDir::toNativeSeparators(defaultDownloadPath()));

    ui->openkeySequenceEdit->setKeySequence(openSoftwareKeySequence());
    ui->enableOpenSoftware->setChecked(readBool(Keys::EnableOpenSoftware));
    ui->quickActionSequenceEdit->setKeySequence(quickActionKeySequence());
    ui->enablequickaction->setChecked(readBool(Keys::EnableQuickAction));

    // Any value other than Never or Notify, including an unknown one, shows Automatic. That
    // matches the default shownSettings writes back when neither of the other two is checked.
    switch (updatePolicy()) {
    case int(UpdatePolicyValue::Never):
        ui->nocheckupdate->setChecked(true);
        break;
    case int(UpdatePolicyValue::Notify):
        ui->noticeupdateRation->setChecked(true);
        break;
    default:
        ui->autoupdateRadio->setChecked(true);
        break;
    }

    loadFontSettings();

    ui->privateDeployment->setChecked(isPrivateDeployment());
    ui->defaultMainPage->setText(homePageUrl());
    ui->selectLang->setCurrentIndex(readInt(Keys::CurrentLanguage));
}

void Preferences::loadDoNotDisturb()
{
    using Mode = DoNotDisturb::Mode;
    // The state as it is comes first (a timed mode that runs, or "Off") and
    // stays as it is, also when the tray menu changed it meanwhile.
    ui->doNotDisturb->clear();
    // Example: while a timed mode runs, the box holds four rows (the until-text first, then Off,
    // one hour and until tomorrow). Without one it holds three rows, and row 0 is Off.
    const QDateTime until = DoNotDisturb().until();
    if (until.isValid())
        ui->doNotDisturb->addItem(DoNotDisturb::untilText(until));
    for (const Mode mode : {Mode::Off, Mode::ForOneHour, Mode::UntilTomorrow})
        ui->doNotDisturb->addItem(DoNotDisturb::modeText(mode), QVariant::fromValue(int(mode)));
    // Row 0 always stands for the current state, which saveSettings treats as "no choice made".
    ui->doNotDisturb->setCurrentIndex(0);
}

void Preferences::loadFontSettings()
{
    // The engine's current values are the fallbacks, so a box shows what pages actually use while
    // its key is unset.
    const QWebEngineSettings *engine = WebProfile::instance()->settings();
    ui->enableFontSetting->setChecked(readBool(Keys::EnableFontSetting));
    ui->currentFontLineEdit->setText(readString(Keys::CurrentFontFamilies, QString::fromUtf8(DefaultFontFamilyList)));
    ui->currentFontLineEdit->setCursorPosition(0); // the list's start, not its end
    // Listing every family is slow; until the page is shown each box holds
    // just the stored family, which is also what saving writes back.
    for (const FamilyControl &control : FamilyControls)
        (ui->*control.combo)->addItem(readString(control.key, engine->fontFamily(control.family)));
    ui->sizeDefault->setValue(readNumber(Keys::DefaultFontSize, engine->fontSize(QWebEngineSettings::DefaultFontSize)));
    ui->sizeMinimum->setValue(readNumber(Keys::MinimumFontSize, engine->fontSize(QWebEngineSettings::MinimumFontSize)));
}

void Preferences::fillFontFamilies()
{
    // Runs once per dialog, so later visits to the font page keep the user's picks instead of
    // refilling the boxes.
    if (m_fontFamiliesFilled)
        return;
    m_fontFamiliesFilled = true;
    const QStringList families = QFontDatabase().families();
    for (const FamilyControl &control : FamilyControls) {
        QComboBox *combo = ui->*control.combo;
        // Read before clear(), which would otherwise lose the shown choice.
        const QString current = combo->currentText();
        combo->clear();
        combo->addItems(families);
        // A family this system lacks stays shown, so saving keeps it.
        if (!families.contains(current))
            combo->insertItem(0, current);
        // Restores the choice. Without this, the box would select the first family in the list,
        // and saving would write that family as a change.
        combo->setCurrentText(current);
    }
}

void Preferences::loadProxyPassword()
{
    // Requested at most once per dialog, whether the request comes from loading or from choosing
    // manual proxy later.
    if (m_passwordRequested)
        return;
    m_passwordRequested = true;
    // The answer arrives through the callback. Until it does, m_passwordKnown stays false, so
    // saving writes only a password the user typed.
    ProxyPasswordStore::read(this, [this](ProxyPasswordStore::Status status, const QString &password) {
        // An unavailable store leaves m_passwordKnown false and only shows a hint in the field.
        if (status == ProxyPasswordStore::Status::Unavailable) {
            ui->proxyPassword->setPlaceholderText(tr("No secret store available"));
            return;
        }
        m_passwordKnown = true;
        m_storedPassword = password;
        // A password typed before the answer came is kept, not overwritten with the stored one.
        if (!ui->proxyPassword->isModified())
            ui->proxyPassword->setText(password);
    });
}

// Returns false only when a write was needed and failed, and saveSettings then shows a warning.
// Every other path, including "nothing to do", returns true.
bool Preferences::saveProxyPassword()
{
    // Trimmed here, and the comparison below uses the trimmed text too. Example: stored "abc" and
    // a field edited to "abc " compare equal, so nothing is written.
    const QString typed = ui->proxyPassword->text().trimmed();
    if (!m_passwordKnown && !ui->proxyPassword->isModified())
        return true; // neither read nor typed: the store keeps what it has
    if (m_passwordKnown && typed == m_storedPassword)
        return true;
    if (ProxyPasswordStore::writeNow(typed) != ProxyPasswordStore::Status::Ok)
        return false;
    m_passwordKnown = true;
    m_storedPassword = typed;
    // Clearing the modified flag lets a later reply from the store fill the field again, and makes
    // the next save compare against the value just written.
    ui->proxyPassword->setModified(false);
    // A clear-text copy an older version left behind has now moved.
    if (hasSetting(Keys::ProxyPassword))
        removeSetting(Keys::ProxyPassword);
    return true;
}

// Each entry pairs a key with what its control shows (compared with the baseline) and the value to
// write, which may differ from it. An invalid value means "never write". The order depends on no
// state, since saveSettings pairs entries with m_savedShown by index.
QVector<Preferences::ShownSetting> Preferences::shownSettings() const
{
    auto same = [](const SettingKey &key, const QVariant &value) { return ShownSetting{key, value, value}; };
    QVector<ShownSetting> settings{
        same(Keys::IsNotification, ui->checkNotify->isChecked()),
        same(Keys::IsCheckTabs, ui->checkTabs->isChecked()),
        same(Keys::IsCheckBrowser, ui->checkBrowser->isChecked()),
        same(Keys::IsNotificationSound, ui->checkBoxSound->isChecked()),
        same(Keys::IsSoftwareRender, ui->checkSoftRender->isChecked()),
        same(Keys::SavePasswordsOnSites, ui->allowPassManager->isChecked()),
        same(Keys::IsQuitWhenClose, ui->quitCheckBox->isChecked()),
    };

    // Manual is also the result when no radio is checked, as happens after an out-of-range stored
    // value.
    ProxyUse use = ProxyUse::Manual;
    if (ui->systemProxy->isChecked())
        use = ProxyUse::System;
    else if (ui->noProxy->isChecked())
        use = ProxyUse::None;
    settings << same(Keys::UseProxyType, int(use)) << same(Keys::ProxyType, ui->proxyType->currentIndex())
             << same(Keys::ProxyHostName, ui->proxyServer->text().trimmed())
             // An empty field left alone keeps the port absent (read as 80).
             << ShownSetting{Keys::ProxyPort, ui->proxyPort->text(), ui->proxyPort->text().toInt(nullptr, 10)}
             << same(Keys::ProxyUsername, ui->proxyUsername->text().trimmed());

    // An empty folder field is never written.
    const QString folder = ui->downLoc->text();
    settings << ShownSetting{Keys::DefaultDownloadPath, folder, folder.isEmpty() ? QVariant() : QVariant(folder)};

    // Stored as portable text, so the saved sequence does not depend on the UI language or the
    // platform's key names.
    settings << same(Keys::OpenSoftwareShortcut,
                     ui->openkeySequenceEdit->keySequence().toString(QKeySequence::PortableText))
             << same(Keys::QuickActionShortcut,
                     ui->quickActionSequenceEdit->keySequence().toString(QKeySequence::PortableText))
             << same(Keys::EnableOpenSoftware, ui->enableOpenSoftware->isChecked())
             << same(Keys::EnableQuickAction, ui->enablequickaction->isChecked());

    settings << same(Keys::EnableFontSetting, ui->enableFontSetting->isChecked())
             << same(Keys::CurrentFontFamilies, ui->currentFontLineEdit->text());
    for (const FamilyControl &control : FamilyControls)
        settings << same(control.key, (ui->*control.combo)->currentText());
    settings << same(Keys::DefaultFontSize, ui->sizeDefault->value())
             << same(Keys::MinimumFontSize, ui->sizeMinimum->value());

    // Automatic is the result when neither of the other two is checked, matching the default in
    // loadSettings.
    UpdatePolicyValue policy = UpdatePolicyValue::Automatic;
    if (ui->nocheckupdate->isChecked())
        policy = UpdatePolicyValue::Never;
    else if (ui->noticeupdateRation->isChecked())
        policy = UpdatePolicyValue::Notify;
    settings << same(Keys::UpdatePolicy, int(policy));

    // Turning private deployment on accepts the main page as shown, also
    // when its text was left alone; otherwise the shown built-in address
    // must not replace a stored page.
    const QString mainPage = ui->defaultMainPage->text();
    // The shown value bundles the main-page text with the private-deployment check. A change to
    // either one therefore makes saveSettings write the text.
    settings << same(Keys::IsEnablePrivateDeployment, ui->privateDeployment->isChecked())
             << ShownSetting{Keys::DefaultMainPage, QVariantList{mainPage, ui->privateDeployment->isChecked()},
                             mainPage}
             << same(Keys::CurrentLanguage, ui->selectLang->currentIndex());
    return settings;
}

void Preferences::saveSettings()
{
    // Only what the user changed here is written: the menus may have
    // changed other settings while the dialog was open.
    const QVector<ShownSetting> settings = shownSettings();
    // Example: if only checkTabs was toggled, only index 1 differs from m_savedShown, so only
    // IsCheckTabs is written.
    for (int i = 0; i < settings.size(); ++i) {
        const ShownSetting &setting = settings.at(i);
        // An invalid value, such as an empty download folder, is skipped even when its shown text
        // changed.
        if (setting.value.isValid() && setting.shown != m_savedShown.value(i))
            writeSetting(setting.key, setting.value);
    }
    // The new baseline is whatever is shown now, so a second Apply with no edits writes nothing.
    m_savedShown.clear();
    for (const ShownSetting &setting : settings)
        m_savedShown << setting.shown;

    // Always written: until it is, every start turns start-at-login on again.
    writeSetting(Keys::IsAutoStart, ui->checkAutoStart->isChecked());
    setAutoStart(ui->checkAutoStart->isChecked());

    // Written only on a change, and only then is spell checking reapplied to the shared profile.
    if (readBool(Keys::CheckSpelling) != ui->checkSpelling->isChecked()) {
        writeSetting(Keys::CheckSpelling, ui->checkSpelling->isChecked());
        SpellCheck::apply(WebProfile::instance());
    }
    // Left unwritten while unchanged, so the platform's default still
    // follows the session the client runs in next time.
    const auto style = DesktopNotifications::Style(ui->messagesAs->currentIndex());
    if (style != DesktopNotifications::chosenStyle())
        DesktopNotifications::setChosenStyle(style);
    // The first entry is the state as loaded; only another one is a choice.
    if (ui->doNotDisturb->currentIndex() > 0) {
        // Reloading rebuilds the box, so row 0 again describes the state just set and a further
        // Apply does not set it twice.
        DoNotDisturb().set(DoNotDisturb::Mode(ui->doNotDisturb->currentData().toInt()));
        loadDoNotDisturb();
    }
    // Runs before settingsSaved is emitted, and its warning is shown only after the signal has
    // gone out.
    const bool passwordSaved = saveProxyPassword();

    emit settingsSaved();

    if (!passwordSaved)
        MessageBox::warning(this, tr("Notice"),
                            tr("The proxy password was not saved: no secret store (keyring) is available on this "
                               "desktop. The proxy is used without a password."));
}

void Preferences::setManualProxyConfigurationEnabled(bool state)
{
    // While a test runs its button stays off, whatever the choice.
    ui->BtnTest->setEnabled(state && !m_runningTest);
    ui->proxyServer->setEnabled(state);
    ui->proxyPort->setEnabled(state);
    ui->proxyUsername->setEnabled(state);
    ui->proxyPassword->setEnabled(state);
    // Switching to manual fetches the password if loading did not already do so.
    if (state)
        loadProxyPassword();
}

void Preferences::buttonClicked(QAbstractButton *button)
{
    // Ok saves and then closes. Cancel only closes, so unsaved edits are dropped, and either close
    // deletes the dialog through WA_DeleteOnClose.
    switch (ui->buttonBox->buttonRole(button)) {
    case QDialogButtonBox::AcceptRole:
        saveSettings();
        close();
        break;
    case QDialogButtonBox::RejectRole:
        close();
        break;
    case QDialogButtonBox::ApplyRole:
        saveSettings();
        break;
    default:
        break;
    }
}

void Preferences::showStackedPage(QListWidgetItem *item)
{
    // The current item can be null, for example while the list is being cleared, and there is no
    // page to show then.
    if (!item)
        return;
    ui->caption->setText(captionText(item));
    const int row = ui->listWidget->currentRow();
    // The families are filled before the switch, so the page appears with complete lists.
    if (row == FontPageRow)
        fillFontFamilies();
    ui->stackedWidget->setCurrentIndex(row);
    // The passwords widget is created on the first visit only, and takes the visibility recorded
    // while it did not exist.
    if (row == OthersPageRow && !passwordsWidget) {
        passwordsWidget = createPasswordsWidget(this);
        ui->autoFillLayout->addWidget(passwordsWidget);
        passwordsWidget->setVisible(passwordsVisible);
    }
}

void Preferences::showPassManager(bool state)
{
    // Once the widget exists, passwordsVisible is no longer read, so only the widget is updated.
    if (passwordsWidget)
        passwordsWidget->setVisible(state);
    else
        passwordsVisible = state;
}

void Preferences::testProxy()
{
    // Row 0 is HTTP and any other row is SOCKS5, the same mapping that loadSettings uses for
    // ProxyType.
    QNetworkProxy proxy(ui->proxyType->currentIndex() == 0 ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy);
    proxy.setHostName(ui->proxyServer->text().trimmed());
    // An empty or non-numeric port field becomes port 0.
    proxy.setPort(quint16(ui->proxyPort->text().toInt(nullptr, 10)));
    proxy.setUser(ui->proxyUsername->text().trimmed());
    proxy.setPassword(ui->proxyPassword->text().trimmed());

    // One manager is reused across tests. UniqueConnection keeps repeated tests from connecting
    // finished more than once.
    if (!proxyTester)
        proxyTester = new QNetworkAccessManager(this);
    proxyTester->setProxy(proxy);
    connect(proxyTester, &QNetworkAccessManager::finished, this, &Preferences::replyFinished, Qt::UniqueConnection);

    // The button stays disabled until replyFinished handles this reply. While m_runningTest is
    // set, setManualProxyConfigurationEnabled also keeps it off.
    ui->BtnTest->setEnabled(false);
    m_runningTest = proxyTester->get(QNetworkRequest(QUrl(Endpoints::proxyTestUrl())));
    // ReplyTimeout bounds how long the test may wait, using m_proxyTestTimeoutMs.
    new ReplyTimeout(m_runningTest, m_proxyTestTimeoutMs);
}

void Preferences::replyFinished(QNetworkReply *reply)
{
    // Only the test now running gets a result box; anything else (a late
    // or repeated delivery) is just cleaned up.
    if (reply != m_runningTest) {
        reply->deleteLater();
        return;
    }
    // Cleared before the message box opens, so any enablement change made meanwhile already sees
    // no test running.
    m_runningTest = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        MessageBox::information(this, tr("Notice"), tr("Test Failed: ") + networkErrorText(reply->error()));
    else
        MessageBox::information(this, tr("Notice"), tr("Test Succeeded"));
    // deleteLater rather than delete, because the reply is still inside its own finished emission.
    reply->deleteLater();
    ui->BtnTest->setEnabled(true);
}

void Preferences::chooseDownPath()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Choose download location..."),
                                                             ui->downLoc->text(), QFileDialog::ShowDirsOnly);
    // Cancelling the folder dialog returns an empty string and leaves the field as it was.
    if (!folder.isEmpty())
        ui->downLoc->setText(QDir::toNativeSeparators(folder));
}

// Connected by name through the auto-connection of setupUi. Each checked box clears one kind of
// data from the shared profile at once, without waiting for Ok.
void Preferences::on_ClearBrowsingData_clicked()
{
    QWebEngineProfile *profile = WebProfile::instance();
    if (ui->BrowsingHistoryCheck->isChecked())
        profile->clearAllVisitedLinks();
    if (ui->CookiesAndSiteDataCheck->isChecked())
        profile->cookieStore()->deleteAllCookies();
    if (ui->CachedImagesAndFilesCheck->isChecked())
        profile->clearHttpCache();
}

void Preferences::closeEvent(QCloseEvent *event)
{
    // Closing always goes through and never saves, so the window's close button drops unsaved
    // edits just like Cancel.
    event->accept();
}
