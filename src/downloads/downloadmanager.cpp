/*
 * Runs the download dialog: each request handed to download() gets a unique path in the default
 * folder, a DownloadWidget row on top of DownloadModel and a record in the store. Every status
 * change of a row comes back through updateRow, which updates the record and tells the page. At
 * start-up restore() imports the settings-based list, then lists the stored records as rows
 * without widgets. createVisibleRows gives widgets only to the rows in view, after a show, resize,
 * scroll or removal. Page notices go through m_runScript, and only for rows that have a file key.
 */
#include "downloads/downloadmanager.h"

#include "ui_downloaddialog.h"

#include "app/webapplication.h"
#include "bridge/pagescripts.h"
#include "downloads/downloaditemstore.h"
#include "downloads/downloadmodel.h"
#include "downloads/downloadnames.h"
#include "downloads/downloadtexts.h"
#include "downloads/downloadwidget.h"
#include "downloads/showinfolder.h"
#include "settings/settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace
{

constexpr char UniqueNamePattern[] = "(%1)";
constexpr int RowHeight = 70;
constexpr int IconSize = 32;
constexpr char FallbackFileIcon[] = ":/images/file_48px.png";

// Field names after the per-entry prefix of the older settings-based list.
constexpr char LegacyUrlField[] = "url";
constexpr char LegacyLocationField[] = "location";
constexpr char LegacyFileSizeField[] = "filesize";
constexpr char LegacyFileKeyField[] = "filekey";

// Reads one text value of the older list with an empty default, which the import treats as absent.
QString legacyText(const QString &key)
{
    return readSetting(QLatin1String(SettingGroups::DownloadManagerLegacy), key, QString()).toString();
}

} // namespace

DownloadManager::DownloadManager(PageScriptRunner runScript, QWidget *parent)
    : QDialog(parent), m_form(std::make_unique<Ui::DownloadDialog>()), m_model(new DownloadModel(this)),
      m_runScript(std::move(runScript))
{
    // An empty runner is replaced, so every later call of m_runScript has a target instead of
    // throwing std::bad_function_call.
    if (!m_runScript)
        m_runScript = [](const QString &code) { khApp->excuteJavaScript(code); };

    m_form->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(WebApplication::applicationIcon());
    setWindowTitle(tr("Downloads"));

    QTableView *view = m_form->downloadsView;
    view->setShowGrid(false);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setAlternatingRowColors(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setModel(m_model);
    view->verticalHeader()->setDefaultSectionSize(RowHeight);

    connect(m_form->cleanupButton, &QPushButton::clicked, this, &DownloadManager::cleanup);
    connect(view, &QTableView::doubleClicked, this, &DownloadManager::handleDoubleClicked);
    // Scrolling and removals change which rows are in view, so both schedule widgets for the rows
    // now shown.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DownloadManager::scheduleVisibleRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DownloadManager::scheduleVisibleRows);

    // Runs last, once the model is on the view and the signals are connected, so stored rows go
    // through the same paths as new ones.
    restore();
}

DownloadManager::~DownloadManager()
{
    // QFileIconProvider is no QObject and so has no parent to free it; it stays null until
    // updateRowIcon first meets an existing file.
    delete m_iconProvider;
}

void DownloadManager::restore()
{
    // An absent size reads as an invalid QSize, which keeps the form's own size.
    const QSize size = readSetting(Keys::DownloadManagerSize).toSize();
    if (size.isValid())
        resize(size);

    // Import comes first, so entries taken from the old settings are already in the table when it
    // is read below.
    importLegacyList();

    // Every stored row is listed as an ended download, whatever its state.
    QList<StoredDownload> listed;
    for (const StoredDownload &stored : readAllDownloads()) {
        // Rows without a name or location are left out of the list but stay in the store.
        if (stored.filename.isEmpty() || stored.location.isEmpty())
            continue;
        // A finished file that is gone from disk is marked missing in the store and reported to
        // the page; the listed copy keeps the state as read.
        if (stored.fileState == FileFinished && !QFileInfo::exists(stored.location)) {
            updateFileState(FileMissing, stored.filekey);
            notifyPage(PageScripts::fileRemoved(stored.filekey), stored.filekey);
        }
        listed.append(stored);
    }
    // Added in read order, so the last row read ends up as row 0.
    m_model->prependStored(listed);
    if (!listed.isEmpty())
        updateItemCount();
    updateCleanupButton();
}

void DownloadManager::importLegacyList()
{
    const QString group = QLatin1String(SettingGroups::DownloadManagerLegacy);
    const int count = readInt(Keys::LegacyDownloadCount);
    // Entries are read from the highest index down, and the first index without a url ends the
    // import, so entries below a gap are never read. Example: count 3 with the url of index 1
    // missing imports index 2 and nothing else.
    for (int i = count - 1; i >= 0; --i) {
        const QString prefix = QString::fromLatin1(Keys::LegacyDownloadPrefix).arg(i);
        if (!hasSetting(group, prefix + QLatin1String(LegacyUrlField)))
            break;
        const QString url = legacyText(prefix + QLatin1String(LegacyUrlField));
        const QString location = legacyText(prefix + QLatin1String(LegacyLocationField));
        const QString fileSize = legacyText(prefix + QLatin1String(LegacyFileSizeField));
        // An entry without url or location is skipped, but the loop goes on to lower indices.
        if (url.isEmpty() || location.isEmpty())
            continue;
        DownloadRecord record;
        record.filekey = legacyText(prefix + QLatin1String(LegacyFileKeyField));
        // The old list kept no name, so it is taken from the last part of the stored location.
        record.filename = QFileInfo(location).fileName();
        record.url = url;
        record.location = location;
        record.filesize = fileSize;
        insertDownload(record);
    }
    // The whole group goes, also entries without a count.
    removeSettingGroup(group);
}

void DownloadManager::download(DownloadRequest *download)
{
    if (!download)
        return;
    // Only the last id is kept: the same request handed over twice in a row is ignored, but an
    // earlier one coming back is not caught.
    if (m_lastDownloadId && *m_lastDownloadId == download->id())
        return;
    m_lastDownloadId = download->id();

    // A trailing slash lets the name below be joined by plain concatenation.
    QString folder = defaultDownloadPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Only a safe name part of the suggestion counts, so the file stays in the folder.
    const QString name = downloadFileName(download->suggestedFileName(), download->url());
    // Paths of running downloads count as taken even before their file exists, so two downloads
    // named report.pdf get report.pdf and report(1).pdf.
    const QString target = uniqueFileName(folder + name, QLatin1String(UniqueNamePattern), runningTargets());
    // With no target the request is cancelled, and no row or record is made.
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo targetInfo(target);
    // The unique path is set on the request before accept() below.
    download->setDownloadDirectory(targetInfo.absolutePath());
    download->setDownloadFileName(targetInfo.fileName());
    // The engine would create a missing folder; the user's choice of folder is
    // theirs to fix, so the download ends as interrupted instead.
    const QFileInfo folderInfo(folder);
    const bool folderUsable = folderInfo.isDir() && folderInfo.isWritable();
    if (folderUsable)
        download->accept();

    // A row is made whether or not the download was accepted.
    auto *row = new DownloadWidget(download);
    // Ended before its record exists: the record is written with the end
    // text, and no status update reaches other records of the same key.
    if (!folderUsable)
        row->failBeforeStart();
    appendRow(row);

    // The record takes key, name, path and info text from the new row's widget.
    DownloadRecord record;
    record.filekey = row->fileKey();
    record.filename = row->fileInfo().fileName();
    record.url = download->url().toString();
    record.location = row->fileInfo().absoluteFilePath();
    record.filesize = row->infoText();
    insertDownload(record);
    updateCleanupButton();

    // Each new download brings the dialog to the front, also when it was hidden.
    raise();
    show();
    activateWindow();
}

void DownloadManager::appendRow(DownloadWidget *row)
{
    // statusChanged drives updateRow; stopHidden only re-checks the cleanup button.
    connect(row, &DownloadWidget::statusChanged, this, &DownloadManager::updateRow);
    connect(row, &DownloadWidget::stopHidden, this, &DownloadManager::updateCleanupButton);
    // prepend puts the row at index 0, so the index widget and height below are set on row 0.
    m_model->prepend(row);
    updateItemCount();
    updateRowIcon(row);
    m_form->downloadsView->setIndexWidget(m_model->index(0, 0), row);
    m_form->downloadsView->setRowHeight(0, RowHeight);
}

DownloadWidget *DownloadManager::rowWidget(int row)
{
    // A row that already has a widget, including every row of this run, returns it unchanged.
    if (DownloadWidget *widget = m_model->widgetAt(row))
        return widget;
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const StoredDownload stored = m_model->storedAt(row);
    // A stored row gets a widget without a download: it shows the recorded name and size text as
    // ended and keeps the stored key, so its Removed status reaches updateRow with that key.
    auto *widget = new DownloadWidget(nullptr);
    widget->setFile(stored.location);
    widget->showEnded(stored.filename, stored.filesize);
    widget->setFileKey(stored.filekey);
    connect(widget, &DownloadWidget::statusChanged, this, &DownloadManager::updateRow);
    m_model->setWidget(row, widget);
    updateRowIcon(widget);
    // From now on widgetAt returns this widget, so later calls for the row do not build another
    // one.
    m_form->downloadsView->setIndexWidget(m_model->index(row, 0), widget);
    return widget;
}

void DownloadManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing builds the rows in view at once, since createVisibleRows does nothing while the
    // dialog is hidden.
    createVisibleRows();
}

void DownloadManager::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    scheduleVisibleRows();
}

void DownloadManager::scheduleVisibleRows()
{
    // Many scroll or resize signals in one pass of the event loop lead to a single
    // createVisibleRows call; the flag is cleared when that call runs.
    if (m_visibleRowsPending)
        return;
    m_visibleRowsPending = true;
    QTimer::singleShot(0, this, &DownloadManager::createVisibleRows);
}

void DownloadManager::createVisibleRows()
{
    m_visibleRowsPending = false;
    // Nothing is built for a hidden dialog or an empty list; the next showEvent builds the rows.
    if (!isVisible() || m_model->rowCount() == 0)
        return;
    const QTableView *view = m_form->downloadsView;
    // rowAt gives -1 where no row lies: at the top that becomes row 0, and at the bottom it means
    // the rows end inside the viewport, so the last row is taken. Example: 3 rows of 70 pixels in
    // a 400-pixel viewport give rowAt(399) = -1, so rows 0 to 2 are built.
    const int first = qMax(0, view->rowAt(0));
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        rowWidget(row);
}

void DownloadManager::updateItemCount()
{
    m_form->itemCount->setText(itemCountText(m_model->rowCount()));
}

void DownloadManager::updateRowIcon(DownloadWidget *row)
{
    const QFileInfo file = row->fileInfo();
    QIcon icon;
    // The system icon is asked for only when the file exists; when the file is missing or the icon
    // is null, the bundled icon is used.
    if (file.exists()) {
        if (!m_iconProvider)
            m_iconProvider = new QFileIconProvider;
        icon = m_iconProvider->icon(file);
    }
    if (icon.isNull())
        icon = QIcon(QLatin1String(FallbackFileIcon));
    // actualSize is never more than 32 by 32, and may be smaller when the icon has no such size.
    const QSize size = icon.actualSize(QSize(IconSize, IconSize));
    row->setFileIcon(icon.pixmap(size));
}

void DownloadManager::updateCleanupButton()
{
    // A row without a widget counts as not running. Cleanup is enabled when some row is not
    // running: 3 rows with 2 running enable it, 2 rows both running disable it, and no rows
    // disable it.
    int active = 0;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const DownloadWidget *row = m_model->widgetAt(i);
        if (row && row->isRunning())
            ++active;
    }
    m_form->cleanupButton->setEnabled(m_model->rowCount() > active);
}

QSet<QString> DownloadManager::runningTargets() const
{
    QSet<QString> targets;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const DownloadWidget *row = m_model->widgetAt(i);
        // Paths are absolute and cleaned, the same form that uniqueFileName checks against.
        if (row && row->downloadItem() && row->isRunning())
            targets.insert(QDir::cleanPath(row->fileInfo().absoluteFilePath()));
    }
    return targets;
}

void DownloadManager::updateRow(int state)
{
    // The row is the sender; a sender that is not a row of the model, such as one already removed,
    // is ignored.
    auto *row = qobject_cast<DownloadWidget *>(sender());
    const int index = m_model->rowOf(row);
    if (!row || index < 0)
        return;
    const QString key = row->fileKey();
    switch (state) {
    case DownloadWidget::Removed:
        // Removed: the row leaves the model and its widget is deleted later, then the record of
        // its key is dropped and the page is told.
        m_model->removeRow(index);
        updateItemCount();
        setUpdatesEnabled(false);
        updateCleanupButton();
        setUpdatesEnabled(true);
        removeDownload(key);
        notifyPage(PageScripts::fileRemoved(key), key);
        break;
    case DownloadWidget::Completed:
        // Completed stores the finished state with the final info text; the icon is fetched again
        // now that the file exists.
        updateFileSizeAndState(FileFinished, row->infoText(), key);
        notifyPage(PageScripts::fileDownloaded(key), key);
        updateRowIcon(row);
        setUpdatesEnabled(false);
        updateCleanupButton();
        setUpdatesEnabled(true);
        break;
    default:
        // Any other state records the row as not finished, with its current info text.
        updateFileSizeAndState(FileNotFinished, row->infoText(), key);
        updateRowIcon(row);
        setUpdatesEnabled(false);
        updateCleanupButton();
        setUpdatesEnabled(true);
        break;
    }
}

void DownloadManager::notifyPage(const QString &code, const QString &fileKey)
{
    // A row without a key is no file of the service's; the page hears nothing of it.
    if (!fileKey.isEmpty())
        m_runScript(code);
}

void DownloadManager::cleanup()
{
    if (m_model->rowCount() == 0)
        return;
    // Running downloads go too: each is destroyed with its row.
    m_model->removeRows(0, m_model->rowCount());
    updateItemCount();
    // The store is cleared and the page gets one clean-up notice, whatever keys the rows had.
    removeAllDownloads();
    m_runScript(PageScripts::cleanUp());
}

void DownloadManager::handleDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A stored row gets its widget here if it has none, so its file info is at hand.
    const DownloadWidget *row = rowWidget(index.row());
    if (!row)
        return;
    const QFileInfo file = row->fileInfo();
    // An existing file is opened with the desktop's handler; otherwise the folder it was in is
    // opened.
    if (file.exists())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    else
        openFolder(file.absolutePath());
}
