#pragma once

#include "ui/SegmentedContainer.h"

#include <memory>

class DownloadQueue;

// The "Title"/"Album Search" screen: the song search and the album search, one at a time.
class SearchSegmentedController : public ui::SegmentedContainer {
    Q_OBJECT
public:
    // Whose two screens the container shows. A screen's view lives in one container at a time, so
    // only the application delegate's shared container borrows the shared screens; any other
    // container (the pad tab shell's) makes and owns screens of its own.
    enum class Children { Shared, Own };

    explicit SearchSegmentedController(Children children = Children::Shared, QObject *parent = nullptr);
    ~SearchSegmentedController() override;

    // Where the song search of its own screens hands its downloads.
    void setDownloadQueue(DownloadQueue *downloads) { downloads_ = downloads; }

    void viewDidLoad() override;

private:
    Children children_;
    DownloadQueue *downloads_ = nullptr;
    std::unique_ptr<ui::ViewController> ownSearch_;
    std::unique_ptr<ui::ViewController> ownAlbumSearch_;
};
