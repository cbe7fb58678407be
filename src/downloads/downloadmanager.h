#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QSet>

#include "downloads/downloadrequest.h"

#include <functional>
#include <memory>
#include <optional>

class DownloadModel;
class DownloadWidget;
class QFileIconProvider;
namespace Ui
{
class DownloadDialog;
}

// The download list: saves every file the web app offers into the download
// folder without asking, shows the downloads newest first, keeps them in the
// download records and tells the page which files are on disk.
class DownloadManager : public QDialog
{
    Q_OBJECT

public:
    // Runs a script in the web app's page; by default in the main window's page.
    using PageScriptRunner = std::function<void(const QString &code)>;

    explicit DownloadManager(PageScriptRunner runScript = {}, QWidget *parent = nullptr);
    ~DownloadManager() override;

    DownloadModel *model() const { return m_model; }
    // The widget of a row; a stored row gets its widget now if it has none yet.
    DownloadWidget *rowWidget(int row);

public slots:
    void download(DownloadRequest *download);
    void cleanup();

private slots:
    void updateRow(int state);
    void handleDoubleClicked(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restore();
    void importLegacyList();
    void appendRow(DownloadWidget *row);
    void updateItemCount();
    void updateRowIcon(DownloadWidget *row);
    void updateCleanupButton();
    // Runs a notice about one file in the page.
    void notifyPage(const QString &code, const QString &fileKey);
    // Gives the rows in view their widgets, once the event loop is back.
    void scheduleVisibleRows();
    void createVisibleRows();
    // Paths that running downloads are writing to, which no new download may take.
    QSet<QString> runningTargets() const;

    std::unique_ptr<Ui::DownloadDialog> m_form;
    DownloadModel *m_model = nullptr;
    QFileIconProvider *m_iconProvider = nullptr;
    std::optional<quint32> m_lastDownloadId;
    PageScriptRunner m_runScript;
    bool m_visibleRowsPending = false;
};
