/*
 * Shows the queue's downloads as table rows. Each DownloadObject gets one DownloadProgressView,
 * kept in rowViews_ by download pointer; the queue's added, removed and ended signals create, drop
 * and refresh these views and update the tab badge. Cells only borrow a row view while they show
 * it, so a row view survives cell reuse and lives exactly as long as its map entry. Row order and
 * count always come from the queue, so a queue that is gone leaves an empty table.
 */
#include "catalogue/DownloadManager.h"

#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadProgressView.h"
#include "catalogue/DownloadQueue.h"

#include "common/MenuButton.h"
#include "common/SkinSteps.h"

#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TabBarItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {

constexpr int rowHeight = 65;
// The row view sits 10 pixels down, and 10 + 44 = 54 leaves 11 pixels below it in a 65-pixel row.
constexpr int rowViewHeight = 44;

// A cell that shows a download's row view without owning it: the download keeps its row view
// when the table lets the cell go.
class DownloadCell : public ui::TableViewCell {
public:
    explicit DownloadCell(const QString &identifier) : ui::TableViewCell(ui::TableViewCellStyle::Default, identifier)
    {
        setBackgroundColor(Qt::white);
    }
    ~DownloadCell() override { release(); }

    void show(DownloadProgressView *row)
    {
        // Showing the same row again is skipped only while this cell still parents it; another
        // cell may have taken it since.
        if (row_ == row && row->parentWidget() == contentView())
            return;
        // Parenting the row view to the content view would otherwise leave it a child of this
        // cell, and Qt deletes children with their parent.
        release();
        row_ = row;
        row->setParent(contentView());
        row->setGeometry(0, 10, contentView()->width(), rowViewHeight);
        row->show();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ui::TableViewCell::resizeEvent(event);
        if (row_ && row_->parentWidget() == contentView())
            row_->setGeometry(0, 10, contentView()->width(), rowViewHeight);
    }

private:
    void release()
    {
        // A row view that has since moved to another cell is left where it is; only the pointer
        // here is dropped.
        if (row_ && row_->parentWidget() == contentView()) {
            row_->hide();
            row_->setParent(nullptr);
        }
        row_ = nullptr;
    }

    // Becomes null when the manager erases the row view, so release never touches a deleted
    // widget.
    QPointer<DownloadProgressView> row_;
};

} // namespace

DownloadManager::DownloadManager(DownloadQueue &queue, const services::SkinManager &skins, QObject *parent)
    : ui::TableViewController(ui::TableViewStyle::Plain, parent)
    , queue_(&queue)
    , skins_(skins)
{
    ui::TextAttributes titles;
    titles.foregroundColor = QColor(68, 68, 68);
    titles.shadowColor = QColor(0, 0, 0, 0);
    ui::NavigationBar::appearance().titleTextAttributes = titles;

    // Downloads already in the queue get their rows before the signals are connected, so none is
    // missed or added twice.
    for (const auto &download : queue.downloadObjects())
        downloadAdded(download.get());
    connect(&queue, &DownloadQueue::downloadAdded, this, &DownloadManager::downloadAdded);
    connect(&queue, &DownloadQueue::downloadRemoved, this, &DownloadManager::downloadRemoved);
    connect(&queue, &DownloadQueue::downloadEnded, this,
            [this](DownloadObject *download, const QString &path) { downloadFinished(*download, path); });
}

DownloadManager::~DownloadManager()
{
    // The row views go before the table and its cells, which only show them.
    rowViews_.clear();
}

void DownloadManager::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle(tr("Downloads"));
    ui::TabBarItem::of(this)->setTitle(tr("Downloads"));
    installMenuButton(*this);
    tableView()->setBackgroundColor(Qt::white);
}

void DownloadManager::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    applySkinSteps(skins_, *this, SkinStep::BarStyle | SkinStep::TitleColor);
}

void DownloadManager::addDownload(const QString &url, const QString &name)
{
    addDownload(url, std::nullopt, name);
}

void DownloadManager::addDownload(const QString &url, const std::optional<TrackMetadata> &dictionary,
                                  const QString &name)
{
    if (queue_)
        queue_->addDownload(url, dictionary, name, rowViewHeight, rowWidth());
}

void DownloadManager::downloadAdded(DownloadObject *download)
{
    auto row = std::make_unique<DownloadProgressView>(QRect(0, 10, download->width(), download->height()), skins_);
    row->setName(download->title());
    row->setPl(tr("Download Starting"));
    if (download->hasProgress())
        row->setReceived(download->receivedBytes(), download->fileLength());
    // A download that has already ended shows its finished or failed look at once.
    showEndLook(*download, *row);
    DownloadProgressView *view = row.get();
    connect(download, &DownloadObject::titleChanged, view, &DownloadProgressView::setName);
    connect(download, &DownloadObject::sizeKnown, view, &DownloadProgressView::incrementDownloadSizeBy);
    // The row is redrawn at most every 50 ms: a fast transfer reports far more often than anyone can read.
    auto shown = std::make_shared<QElapsedTimer>();
    // The timer is shared so every copy of the lambda throttles against the same clock.
    connect(download, &DownloadObject::progressed, view, [view, shown](qint64 received, qint64 total) {
        // The first report always shows because the timer starts invalid, and a report with
        // received equal to total always shows, so the row never stops short of the end.
        if (shown->isValid() && shown->elapsed() < 50 && received != total)
            return;
        shown->start();
        view->setReceived(received, total);
    });
    // Replacing the map entry is the only owner of the view; erasing it in downloadRemoved
    // destroys it.
    rowViews_[download] = std::move(row);
    updateBadge();
    reloadIfLoaded();
}

void DownloadManager::downloadRemoved(DownloadObject *download)
{
    rowViews_.erase(download);
    updateBadge();
    reloadIfLoaded();
}

int DownloadManager::rowWidth()
{
    return view()->width();
}

const std::vector<std::unique_ptr<DownloadObject>> &DownloadManager::downloadObjects() const
{
    static const std::vector<std::unique_ptr<DownloadObject>> none;
    // When the queue has been destroyed, the QPointer is null and this returns a shared empty
    // list, so the table shows no rows.
    return queue_ ? queue_->downloadObjects() : none;
}

int DownloadManager::activeCount() const
{
    return queue_ ? queue_->activeCount() : 0;
}

DownloadProgressView *DownloadManager::myProgress(int row) const
{
    const auto &downloads = downloadObjects();
    // Negative rows and rows past the end give null instead of indexing out of range.
    if (row < 0 || size_t(row) >= downloads.size())
        return nullptr;
    const auto found = rowViews_.find(downloads[size_t(row)].get());
    return found == rowViews_.end() ? nullptr : found->second.get();
}

void DownloadManager::showEndLook(const DownloadObject &download, DownloadProgressView &row) const
{
    // A finished download takes precedence; a running one keeps its current look.
    if (download.isFinished())
        row.updateTableText();
    else if (download.isFailed())
        row.updateFailedTableText();
}

void DownloadManager::downloadFinished(DownloadObject &, const QString &)
{
    // The arguments are unused: every row is refreshed, not only the one that ended.
    for (const auto &download : downloadObjects()) {
        const auto found = rowViews_.find(download.get());
        if (found != rowViews_.end())
            showEndLook(*download, *found->second);
    }
    updateBadge();
    reloadIfLoaded();
}

void DownloadManager::cancelAll()
{
    if (queue_)
        queue_->cancelAll();
}

void DownloadManager::reloadIfLoaded()
{
    // Reloading is skipped until the view exists.
    if (isViewLoaded())
        tableView()->reloadData();
}

void DownloadManager::updateBadge()
{
    const int active = activeCount();
    // For example, three running downloads show "3", and none shows an empty badge.
    ui::TabBarItem::of(this)->setBadgeValue(active > 0 ? QString::number(active) : QString());
}

int DownloadManager::numberOfSections(ui::TableView &)
{
    return 1;
}

int DownloadManager::numberOfRowsInSection(ui::TableView &, int)
{
    return int(downloadObjects().size());
}

qreal DownloadManager::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return rowHeight;
}

std::unique_ptr<ui::TableViewCell> DownloadManager::cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    // Each section and row gets its own reuse identifier, so a dequeued cell was last used for the
    // same row.
    const QString identifier = QStringLiteral("CellIdentifier_%1_%2").arg(indexPath.section).arg(indexPath.row);
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    // A dequeued cell that is not a DownloadCell is replaced, so the static_cast below is valid.
    if (!dynamic_cast<DownloadCell *>(cell.get()))
        cell = std::make_unique<DownloadCell>(identifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    if (DownloadProgressView *row = myProgress(indexPath.row))
        static_cast<DownloadCell *>(cell.get())->show(row);
    return cell;
}

bool DownloadManager::canEditRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    const auto &downloads = downloadObjects();
    // Failed downloads stay removable; only finished ones are refused.
    return indexPath.row >= 0 && size_t(indexPath.row) < downloads.size()
           && !downloads[size_t(indexPath.row)]->isFinished();
}

void DownloadManager::commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle,
                                         const ui::IndexPath &indexPath)
{
    // The row is read before the cancel, whose report reloads the table.
    const int row = indexPath.row;
    if (!canEditRow(tableView, indexPath) || !queue_)
        return;
    // The queue removes by index, which must still match the table's row.
    queue_->removeDownload(row);
    tableView.reloadData();
}
