#pragma once

#include "catalogue/MainViewController.h"

#include "ui/Image.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>

class MiniPlayerBar;

// The pad's home screen: the same featured page laid out for the larger screen, under a navigation
// bar 130 points high that carries the mini player of the shared music player. It restyles nothing
// when it appears and reports no screen view.
class iPad_MainViewController : public MainViewController {
    Q_OBJECT
public:
    static constexpr int navigationBarHeight = 130;

    // The mini player drives the services' playback controller; without one its controls do nothing.
    explicit iPad_MainViewController(AppServices &services, QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Builds the mini player for the navigation bar as it is now.
    MiniPlayerBar *makePlayerView();
    // An image of that size (scale 1) filled with the colour.
    static ui::Image emptyImageWithSize(const QSizeF &size, const QColor &backgroundColor);

    MiniPlayerBar *playerBar() const;

protected:
    HomeLayout layoutFor(const QSize &view) const override;
    std::unique_ptr<AlbumViewController> makeAlbumPage(const QString &albumID) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<MiniPlayerBar> playerBar_;
};
