/*
 * Adapts the home screen to the pad. viewDidLoad heightens the navigation bar, puts a mini player
 * into it and watches the bar so the player keeps its width. The overrides pick the pad layout and
 * the pad album page.
 */
#include "catalogue/iPad_MainViewController.h"

#include "catalogue/MiniPlayerBar.h"
#include "catalogue/iPad_AlbumViewController.h"

#include "common/AppServices.h"

#include "foundation/Log.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"

#include <QEvent>
#include <QImage>
#include <QtMath>

iPad_MainViewController::iPad_MainViewController(AppServices &services, QObject *parent)
    : MainViewController(services, parent)
{
}

void iPad_MainViewController::viewDidLoad()
{
    // Without a navigation controller no mini player is made, and playerBar() stays null.
    if (ui::NavigationController *navigation = navigationController()) {
        ui::NavigationBar *bar = navigation->navigationBar();
        // The height is set first because makePlayerView sizes the player from barHeight().
        bar->setBarHeight(navigationBarHeight);
        playerBar_ = makePlayerView();
        playerBar_->setParent(bar);
        playerBar_->show();
        foundation::Log::write(bar->tintColor().name(QColor::HexArgb));
        // The bar is as wide as the window: the mini player follows it.
        bar->installEventFilter(this);
    }
    // The base setup runs only after the bar and its player are in place.
    MainViewController::viewDidLoad();
}

void iPad_MainViewController::viewDidAppear(bool animated)
{
    // Neither the bar restyling nor the screen view of the phone's home.
    ui::ViewController::viewDidAppear(animated);
}

MiniPlayerBar *iPad_MainViewController::makePlayerView()
{
    ui::NavigationBar *bar = navigationController() ? navigationController()->navigationBar() : nullptr;
    // With no bar, the player takes the view's width and the pad bar height.
    const QSize size = bar ? QSize(bar->width(), bar->barHeight()) : QSize(view()->width(), navigationBarHeight);
    return new MiniPlayerBar(size, bar ? bar->tintColor() : QColor(),
                             appServices().playbackController());
}

ui::Image iPad_MainViewController::emptyImageWithSize(const QSizeF &size, const QColor &backgroundColor)
{
    // Fractional sizes round up, so 10.2 by 3.5 gives an 11 by 4 pixel image.
    QImage image(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(backgroundColor);
    return ui::Image(image);
}

MiniPlayerBar *iPad_MainViewController::playerBar() const
{
    return playerBar_;
}

bool iPad_MainViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the player's parent bar are acted on; the player takes the bar's new width
    // and keeps its own height.
    if (event->type() == QEvent::Resize && playerBar_ && watched == playerBar_->parent())
        playerBar_->resize(static_cast<QWidget *>(watched)->width(), playerBar_->height());
    // The event is always handed on, so the filter never swallows the bar's events.
    return MainViewController::eventFilter(watched, event);
}

std::unique_ptr<AlbumViewController> iPad_MainViewController::makeAlbumPage(const QString &albumID) const
{
    // The pad page shares this screen's services and has its album id set before the caller gets
    // it.
    auto page = std::make_unique<iPad_AlbumViewController>(appServices());
    page->setSentAlbumID(albumID);
    return page;
}

HomeLayout iPad_MainViewController::layoutFor(const QSize &view) const
{
    return HomeLayout::pad(view);
}
