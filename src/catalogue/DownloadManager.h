#pragma once

#include "catalogue/DownloadQueue.h"
#include "catalogue/TrackMetadata.h"

#include "ui/TableViewController.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class DownloadObject;
class DownloadProgressView;
namespace services {
class SkinManager;
}

// The download list: a screen on the download queue that shows every download in the order added,
// each by a row view of its own that follows the download. A running download can be removed with
// the Delete key or the row's context menu, which cancels it. The badge of the screen's tab item
// counts the downloads still running. Any number of lists can show one queue.
class DownloadManager : public ui::TableViewController {
    Q_OBJECT
public:
    // The queue and the skin manager the rows are drawn in outlive the list.
    DownloadManager(DownloadQueue &queue, const services::SkinManager &skins, QObject *parent = nullptr);
    ~DownloadManager() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void addDownload(const QString &url, const QString &name);
    // With a catalogue track, the finished file is tagged from it before it reaches the library.
    void addDownload(const QString &url, const std::optional<TrackMetadata> &dictionary, const QString &name);

    // Each end of a download, successful or not: every row shows its download's state again.
    void downloadFinished(DownloadObject &download, const QString &path);
    // Stops every running download (each then reports its failure); the rows stay.
    void cancelAll();

    DownloadQueue &queue() const { return *queue_; }
    const std::vector<std::unique_ptr<DownloadObject>> &downloadObjects() const;
    int activeCount() const;
    // The row view of the download at the row, or null.
    DownloadProgressView *myProgress(int row) const;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    // Only downloads that have not finished can be removed.
    bool canEditRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath &indexPath) override;

private:
    void downloadAdded(DownloadObject *download);
    void downloadRemoved(DownloadObject *download);
    void showEndLook(const DownloadObject &download, DownloadProgressView &row) const;
    void updateBadge();
    void reloadIfLoaded();
    int rowWidth();

    QPointer<DownloadQueue> queue_;
    const services::SkinManager &skins_;
    std::unordered_map<const DownloadObject *, std::unique_ptr<DownloadProgressView>> rowViews_;
};
