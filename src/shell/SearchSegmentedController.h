#pragma once

#include "ui/SegmentedContainer.h"

#include <QPointer>

#include <memory>

class AppServices;
namespace services {
class SkinManager;
}

// The "Title"/"Album Search" screen: the song search and the album search, one at a time.
class SearchSegmentedController : public ui::SegmentedContainer {
    Q_OBJECT
public:
    // Borrows the two screens and the skin manager, which outlive it. A screen's view lives in one
    // container at a time, so only the application's shared container borrows the shared screens.
    SearchSegmentedController(ui::ViewController *search, ui::ViewController *albumSearch,
                              const services::SkinManager &skins, QObject *parent = nullptr);
    // Makes and owns two screens of its own when its view loads (the pad tab shell's), which reach
    // the application through the services.
    explicit SearchSegmentedController(AppServices &services, QObject *parent = nullptr);
    ~SearchSegmentedController() override;

    void viewDidLoad() override;

private:
    AppServices *services_ = nullptr; // set when the container makes its own screens
    const services::SkinManager &skins_;
    QPointer<ui::ViewController> search_;
    QPointer<ui::ViewController> albumSearch_;
    std::unique_ptr<ui::ViewController> ownSearch_;
    std::unique_ptr<ui::ViewController> ownAlbumSearch_;
};
