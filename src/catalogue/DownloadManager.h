#pragma once

#include "catalogue/DownloadObjectDelegate.h"
#include "catalogue/TrackMetadata.h"

#include "ui/TableViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DownloadObject;

// The one download list of the process: every download in the order added, each shown by its row
// view. A finished download starts a rescan of the music folder, so the file reaches the library;
// a running download can be removed with the Delete key or the row's context menu, which cancels
// it. The badge of the screen's tab item counts the downloads still running.
class DownloadManager : public ui::TableViewController, public DownloadObjectDelegate {
    Q_OBJECT
public:
    // Starts a background rescan of the music folder (the application delegate's libraryScanner).
    using LibraryScanner = std::function<void()>;

    explicit DownloadManager(LibraryScanner libraryScanner, QObject *parent = nullptr);
    ~DownloadManager() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void addDownload(const QString &url, const QString &name);
    // With a catalogue track, the finished file is tagged from it before the rescan.
    void addDownload(const QString &url, const std::optional<TrackMetadata> &dictionary, const QString &name);

    void downloadFinished(DownloadObject &download, const QString &path) override;
    // Stops every running download (each then reports its failure); the rows stay.
    void cancelAll();

    const std::vector<std::unique_ptr<DownloadObject>> &downloadObjects() const { return downloadObjects_; }
    int activeCount() const;
    // Rescans started by finished downloads.
    int rescanCount() const { return rescans_; }

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    // Only downloads that have not finished can be removed.
    bool canEditRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath &indexPath) override;

private:
    void add(std::unique_ptr<DownloadObject> download);
    void updateBadge();
    int rowWidth();

    LibraryScanner libraryScanner_;
    std::vector<std::unique_ptr<DownloadObject>> downloadObjects_;
    int rescans_ = 0;
};
