#pragma once

#include "catalogue/AlbumStrip.h"
#include "catalogue/HomeLayout.h"

#include "net/RequestHandle.h"
#include "ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class AlbumStripView;
class AppServices;
class AlbumViewController;
class RoundedAlbumStripView;

namespace foundation {
class Settings;
}
namespace services {
class AdBannerView;
class BackendObject;
} // namespace services
namespace ui {
class ImageSlider;
class ImageView;
class Label;
class ScrollView;
} // namespace ui

// The home screen: a scrolling page of featured albums read from the backend service, with the
// sliding pictures of "FeaturedSlider", the "New Releases" strip of "FeaturedAlbums", the rounded
// covers of "FeaturedTabs" and the strip of "MoreAlbums". A picture or a cover opens its album
// page on the navigation controller the screen is in. It also shows the first-run notice once.
class MainViewController : public ui::ViewController {
    Q_OBJECT
public:
    // Settings key: on once the first-run notice has been shown.
    static inline const QString firstMessageKey = QStringLiteral("firstMessage");
    // The classes the page reads, each ordered by "position".
    static inline const QString sliderClass = QStringLiteral("FeaturedSlider");
    static inline const QString featuredAlbumsClass = QStringLiteral("FeaturedAlbums");
    static inline const QString featuredTabsClass = QStringLiteral("FeaturedTabs");
    static inline const QString moreAlbumsClass = QStringLiteral("MoreAlbums");

    // The home reads its featured albums from the services' backend and hands the services on to the
    // album pages it opens.
    explicit MainViewController(AppServices &services, QObject *parent = nullptr);
    ~MainViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void runMessage();
    void setupScroller();
    void setupFeatured();
    // Opens the album page of the catalogue album id; the action of every strip item.
    void albumView(const QVariant &albumID);
    // The slider's tap: opens the album of the picture shown at that index.
    void didTapSlide(int index);

    // The notice's text, with the host name of the catalogue the settings name in it.
    static QString noticeMessage(const foundation::Settings &settings);

    // The page's pieces; null until built.
    ui::ScrollView *scrollView() const;
    ui::ImageSlider *imageSlider() const;
    RoundedAlbumStripView *roundedScroller() const;
    AlbumStripView *featuredAlbumsStrip() const;
    AlbumStripView *moreAlbumsStrip() const;
    services::AdBannerView *bannerView() const;
    // The album ids of the slides, in slide order (empty text where an object had none).
    QStringList slideAlbumIDs() const;

signals:
    // Every strip and the slider have been built, from answers or failures.
    void pageCompleted();

protected:
    AppServices &appServices() const { return services_; }
    virtual HomeLayout layoutFor(const QSize &view) const;
    // The album page for a catalogue album id; the pad makes its own kind.
    virtual std::unique_ptr<AlbumViewController> makeAlbumPage(const QString &albumID) const;
    // Lays the page out again when the view's size changes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using ObjectsHandler = std::function<void(const QList<services::BackendObject> &objects)>;
    void query(const QString &className, ObjectsHandler onObjects);
    AlbumStrip::Items stripItems(const QList<services::BackendObject> &objects, bool withTexts);
    AlbumStripView *addAlbumStrip(const QRect &frame, const QList<services::BackendObject> &objects);
    ui::ImageView *addSeparator(QWidget *strip, int height);
    void relayout();
    void answered();
    void orderTabs();

    AppServices &services_;
    QPointer<ui::ScrollView> scrollView_;
    QPointer<ui::Label> label_;
    QPointer<ui::ImageView> separator_;
    QPointer<RoundedAlbumStripView> roundedScroller_;
    QPointer<ui::ImageView> roundedSeparator_;
    QPointer<QWidget> line_;
    QPointer<ui::ImageSlider> slider_;
    QPointer<AlbumStripView> featuredStrip_;
    QPointer<AlbumStripView> moreStrip_;
    QPointer<services::AdBannerView> banner_;
    QStringList slideAlbumIDs_;
    QList<net::RequestHandle> queries_;
    int unanswered_ = 0;
};
