#include "catalogue/DownloadManager.h"

#include "catalogue/DownloadObject.h"
#include "catalogue/DownloadProgressView.h"

#include "common/MenuButton.h"
#include "common/SkinSteps.h"

#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TabBarItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QFileInfo>
#include <QPointer>

namespace {

constexpr int rowHeight = 65;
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
        if (row_ == row && row->parentWidget() == contentView())
            return;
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
        if (row_ && row_->parentWidget() == contentView()) {
            row_->hide();
            row_->setParent(nullptr);
        }
        row_ = nullptr;
    }

    QPointer<DownloadProgressView> row_;
};

} // namespace

DownloadManager::DownloadManager(LibraryScanner libraryScanner, QObject *parent)
    : ui::TableViewController(ui::TableViewStyle::Plain, parent)
    , libraryScanner_(std::move(libraryScanner))
{
    ui::TextAttributes titles;
    titles.foregroundColor = QColor(68, 68, 68);
    titles.shadowColor = QColor(0, 0, 0, 0);
    ui::NavigationBar::appearance().titleTextAttributes = titles;
}

DownloadManager::~DownloadManager()
{
    // The row views go with their downloads, before the table and its cells.
    downloadObjects_.clear();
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
    applySkinSteps(*this, SkinStep::BarStyle | SkinStep::TitleColor);
}

void DownloadManager::addDownload(const QString &url, const QString &name)
{
    add(DownloadObject::initWithUrl(url, name, rowViewHeight, rowWidth(), this));
}

void DownloadManager::addDownload(const QString &url, const std::optional<TrackMetadata> &dictionary,
                                  const QString &name)
{
    add(DownloadObject::initWithUrl(url, dictionary, name, rowViewHeight, rowWidth(), this));
}

void DownloadManager::add(std::unique_ptr<DownloadObject> download)
{
    downloadObjects_.push_back(std::move(download));
    updateBadge();
    tableView()->reloadData();
}

int DownloadManager::rowWidth()
{
    return view()->width();
}

int DownloadManager::activeCount() const
{
    int active = 0;
    for (const auto &download : downloadObjects_) {
        if (!download->isFinished() && !download->isFailed())
            ++active;
    }
    return active;
}

void DownloadManager::downloadFinished(DownloadObject &, const QString &path)
{
    bool anyFinished = false;
    for (const auto &download : downloadObjects_) {
        if (download->isFinished()) {
            download->setFinishedStatus();
            anyFinished = true;
        } else if (download->isFailed()) {
            download->setFailedStatus();
        }
    }
    if (anyFinished && !path.isEmpty() && QFileInfo::exists(path) && libraryScanner_) {
        ++rescans_;
        libraryScanner_();
    }
    updateBadge();
    if (isViewLoaded())
        tableView()->reloadData();
}

void DownloadManager::cancelAll()
{
    for (const auto &download : downloadObjects_)
        download->cancel();
}

void DownloadManager::updateBadge()
{
    const int active = activeCount();
    ui::TabBarItem::of(this)->setBadgeValue(active > 0 ? QString::number(active) : QString());
}

int DownloadManager::numberOfSections(ui::TableView &)
{
    return 1;
}

int DownloadManager::numberOfRowsInSection(ui::TableView &, int)
{
    return int(downloadObjects_.size());
}

qreal DownloadManager::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return rowHeight;
}

std::unique_ptr<ui::TableViewCell> DownloadManager::cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    const QString identifier = QStringLiteral("CellIdentifier_%1_%2").arg(indexPath.section).arg(indexPath.row);
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!dynamic_cast<DownloadCell *>(cell.get()))
        cell = std::make_unique<DownloadCell>(identifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    static_cast<DownloadCell *>(cell.get())->show(downloadObjects_.at(size_t(indexPath.row))->myProgress());
    return cell;
}

bool DownloadManager::canEditRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    return indexPath.row >= 0 && size_t(indexPath.row) < downloadObjects_.size()
           && !downloadObjects_[size_t(indexPath.row)]->isFinished();
}

void DownloadManager::commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle,
                                         const ui::IndexPath &indexPath)
{
    if (!canEditRow(tableView, indexPath))
        return;
    const auto row = downloadObjects_.begin() + indexPath.row;
    // The cancel reports a failure at once; the row goes after it.
    (*row)->cancel();
    downloadObjects_.erase(downloadObjects_.begin() + indexPath.row);
    updateBadge();
    tableView.reloadData();
}
