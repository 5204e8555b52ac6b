/*
 * Builds the home screen's scrolling page and fills it from four backend queries that answer
 * asynchronously and in any order. viewDidLoad creates the fixed pieces. setupScroller then issues
 * three queries and setupFeatured issues the fourth. Each answer's handler builds its slider or
 * strip, and answered() re-chains Tab focus and counts down unanswered_, emitting pageCompleted
 * when the count reaches zero. Every piece is held in a QPointer that stays null until built, so
 * relayout and orderTabs skip pieces that are missing. The filter installed on the view calls
 * relayout on each resize, and the destructor cancels the handles kept in queries_.
 */
#include "catalogue/MainViewController.h"

#include "catalogue/AdvertisingBanner.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/AlbumStripView.h"
#include "catalogue/CatalogueSettings.h"
#include "catalogue/RoundedAlbumStripView.h"

#include "common/AppServices.h"
#include "common/SkinSteps.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "graphics/DarkColor.h"
#include "services/AdBannerView.h"
#include "services/Analytics.h"
#include "services/BackendQuery.h"
#include "services/SkinManager.h"
#include "ui/AlertView.h"
#include "ui/ImageSlider.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"

#include <QEvent>
#include <QTimer>
#include <QUrl>

namespace {

const QString disclaimerAddress = QStringLiteral("http://www.melodrift.example/disclaimer");
// Must equal the number of query() calls: three in setupScroller and one in setupFeatured. If it
// were larger, pageCompleted would never be emitted.
constexpr int queriedClasses = 4;

QColor skinColor(const services::SkinManager &skins, const char *key)
{
    return skins.colorForKey(QLatin1String(key));
}

// A missing key gives an empty string rather than failing. An empty imageURL becomes an empty
// QUrl, and an empty albumID leaves a blank entry in slideAlbumIDs_.
QString valueOr(const services::BackendObject &object, const char *key)
{
    return object.stringForKey(QLatin1String(key)).value_or(QString());
}

} // namespace

MainViewController::MainViewController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
{
}

MainViewController::~MainViewController()
{
    // Handles are never removed from queries_ once their answer arrives, so this also calls cancel
    // on requests that have already finished.
    for (const net::RequestHandle &handle : std::as_const(queries_))
        handle.cancel();
}

void MainViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    QWidget *root = view();
    // Computed once from the size at load time. relayout recomputes every frame when the view is
    // resized.
    const HomeLayout layout = layoutFor(root->size());
    // The strip of view below the page, kept for the banner, wears the page's colour.
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, skinColor(services_.skins(), "mainBackground"));
    root->setPalette(palette);

    scrollView_ = new ui::ScrollView(root);
    scrollView_->setGeometry(HomeLayout::scrollView(root->size()));
    scrollView_->setContentSize(layout.contentSize);

    if (skin::isCurrent(services_.skins(), skin::dark)) {
        if (ui::NavigationController *navigation = navigationController())
            navigation->navigationBar()->setTranslucent(true);
        setLightStatusBar();
    }
    // The same steps run again in viewDidAppear, so the bar tint and title colour are restored
    // each time the screen returns, not only on the first load.
    applySkinSteps(services_.skins(), *this, SkinStep::BarTint | SkinStep::TitleColor);
    // On the next turn, when the window that the notice is drawn over is on screen.
    QTimer::singleShot(0, this, &MainViewController::runMessage);

    label_ = new ui::Label(tr("New Releases"));
    label_->setGeometry(layout.label);
    // The text colour follows the background's darkness: white on a dark skin colour, black
    // otherwise.
    const bool darkBackground = graphics::isDarkColor(skinColor(services_.skins(), "mainBackground"));
    label_->setTextColor(darkBackground ? QColor(Qt::white) : QColor(Qt::black));
    scrollView_->addSubview(label_);
    separator_ = new ui::ImageView(ui::Image(services_.skins().imageForKey(QStringLiteral("scrollerSeperator2"))));
    separator_->setGeometry(layout.separator);
    scrollView_->addSubview(separator_);

    // setupScroller must come first because it sets unanswered_ before any query is sent, and
    // setupFeatured's query is counted in that total.
    setupScroller();
    setupFeatured();
    banner_ = advertisingBanner::addTo(*this, services_.settings(), true);
    // Resizes of the root reach eventFilter, which lays the page out again.
    root->installEventFilter(this);
}

void MainViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    applySkinSteps(services_.skins(), *this, SkinStep::BarTint | SkinStep::TitleColor);
    services_.analytics().sendScreenView(QStringLiteral("Featured"));
}

QString MainViewController::noticeMessage(const foundation::Settings &settings)
{
    // If the configured base URL has no host, the rule text simply contains an empty host name.
    const QString host = QUrl(CatalogueSettings::catalogueBaseURL(settings)).host();
    const QStringList rules{
        QStringLiteral("1. Quaverly (app) does not host any of the music files displayed in this iOS application."),
        QStringLiteral("2. Quaverly(app) uses the indexed files which are located on remote servers which neither "
                       "Quaverly nor it's affiliates have any connection with."),
        QStringLiteral("3. You download mp3 files from another host service. (not from ") + host
            + QStringLiteral(" nor links saved at this device)"),
        QStringLiteral("4. All music on is presented only for fact-finding listening."),
        QStringLiteral("5. You must remove a song from your device after listening."),
        QStringLiteral("6. If You won't delete files from the device, You'll break the copyrights protection laws."),
        QStringLiteral("7. All the rights on the songs are the property of their respective owners."),
        QStringLiteral("8. Quaverly (app) does not process these searches. Quaverly (app) uses it's site Quaverly "
                       "which is a search engine, but respects Copyright Laws. So if You have found a link to an "
                       "illegal mp3 file please go to '")
            + disclaimerAddress + QStringLiteral("'"),
    };
    // The layout is the first paragraph, a blank line, then the second and third paragraphs and
    // the numbered rules, each on its own line.
    return QStringLiteral("%1\n\n%2\n%3\n%4")
        .arg(QStringLiteral("What is copyright? Copyright is a form of protection provided for original works of "
                            "authorship, including literary, dramatic, musical, graphic and audiovisual creations. "
                            "'Copyright' literally means the right to copy, but has come to mean that body of "
                            "exclusive rights granted by law to copyright owners for protection of their work.."),
             QStringLiteral("What is copyright infringement? Copyright infringement occurs when a copyrighted work "
                            "is reproduced, distributed, performed, publicly displayed, or made into a derivative "
                            "work without the permission of the copyright owner."),
             QStringLiteral("As a general matter, we respect the rights of artists and creators, and hope you will "
                            "work with us to keep our community a creative, legal and positive experience for "
                            "everyone, including artists and creators."),
             rules.join(QLatin1Char('\n')));
}

void MainViewController::runMessage()
{
    foundation::Settings &settings = services_.settings();
    // Once the flag is stored, the notice is never shown again, even after a restart.
    if (settings.boolForKey(firstMessageKey))
        return;
    ui::AlertView::show(QStringLiteral("Acknowledgement"), noticeMessage(settings), nullptr,
                        QStringLiteral("I understand!"));
    // Stored at once: ending the application while the notice is open does not bring it back.
    settings.setBool(firstMessageKey, true);
    // Writes the flag to storage now instead of waiting for a later save.
    settings.synchronize();
}

void MainViewController::setupScroller()
{
    const HomeLayout layout = layoutFor(view()->size());
    // The rounded strip is built empty before its query and only filled when FeaturedTabs answers.
    // The two album strips, by contrast, are created only when their answers arrive.
    roundedScroller_ = new RoundedAlbumStripView(services_.imageLoader());
    roundedScroller_->setGeometry(layout.roundedStrip);
    roundedScroller_->setBackgroundColor(skinColor(services_.skins(), "scrollerBG2"),
                                         ui::ScrollView::IndicatorStyle::White, Qt::lightGray);
    roundedSeparator_ = addSeparator(roundedScroller_, layout.roundedSeparatorHeight);
    roundedSeparator_->setImage(ui::Image(services_.skins().imageForKey(QStringLiteral("scrollerSeperator2"))));
    scrollView_->addSubview(roundedScroller_);

    // Set before the first query is sent, so answered() can never decrement a count that has not
    // been initialised yet.
    unanswered_ = queriedClasses;
    query(featuredAlbumsClass, [this](const QList<services::BackendObject> &objects) {
        // The layout is taken at answer time rather than captured here, so a resize between
        // request and answer still places the strip correctly.
        featuredStrip_ = addAlbumStrip(layoutFor(view()->size()).firstStrip, objects);
    });
    query(featuredTabsClass, [this](const QList<services::BackendObject> &objects) {
        // The strip may have been destroyed before the answer arrives; the QPointer is null then.
        if (roundedScroller_)
            roundedScroller_->populateStripWithItems(stripItems(objects, false));
    });
    query(moreAlbumsClass, [this](const QList<services::BackendObject> &objects) {
        moreStrip_ = addAlbumStrip(layoutFor(view()->size()).secondStrip, objects);
    });

    line_ = new QWidget;
    line_->setGeometry(layout.line);
    line_->setAutoFillBackground(true);
    QPalette palette = line_->palette();
    palette.setColor(QPalette::Window, Qt::lightGray);
    line_->setPalette(palette);
    scrollView_->setBackgroundColor(skinColor(services_.skins(), "mainBackground"));
    scrollView_->addSubview(line_);
    // Puts the line above the subviews added so far.
    line_->raise();
}

void MainViewController::setupFeatured()
{
    query(sliderClass, [this](const QList<services::BackendObject> &objects) {
        QList<QUrl> pictures;
        // slideAlbumIDs_ stays index-aligned with pictures because every object adds one entry to
        // each list, empty if its id is missing. For example, objects A (id "7") and B (no id)
        // give ids ["7", ""], so tapping slide 1 opens nothing.
        slideAlbumIDs_.clear();
        for (const services::BackendObject &object : objects) {
            pictures.append(QUrl(valueOr(object, "imageURL")));
            slideAlbumIDs_.append(valueOr(object, "albumID"));
        }
        slider_ = new ui::ImageSlider(services_.imageLoader());
        slider_->setGeometry(layoutFor(view()->size()).slider);
        slider_->setPlaceholderImage(ui::Image::named(QStringLiteral("placeholder.png")));
        slider_->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
        slider_->setSlides(pictures);
        slider_->setAutoSliding(true);
        connect(slider_, &ui::ImageSlider::didTapSlide, this, &MainViewController::didTapSlide);
        scrollView_->addSubview(slider_);
    });
}

void MainViewController::query(const QString &className, ObjectsHandler onObjects)
{
    services::BackendQuery query(className, services_.backendService(), services_.httpClient());
    // Each class's objects come back sorted by "position" ascending, which is the order their
    // items appear in.
    query.orderByAscending(QStringLiteral("position"));
    queries_.append(query.findObjectsInBackground(
        this, [this, onObjects = std::move(onObjects)](const QList<services::BackendObject> &objects,
                                                       const std::optional<services::BackendError> &error) {
            // On failure only a log line is written. The handler is skipped, so that class's piece
            // is never built and its pointer stays null, but answered() still runs so the count
            // reaches zero.
            if (error)
                foundation::Log::write(QStringLiteral("Error: %1 %2").arg(error->description(), error->userInfoText()));
            else
                onObjects(objects);
            answered();
        }));
}

void MainViewController::answered()
{
    // Runs after every answer, because each answer may add a focusable piece anywhere in the
    // chain.
    orderTabs();
    if (--unanswered_ == 0)
        emit pageCompleted();
}

AlbumStrip::Items MainViewController::stripItems(const QList<services::BackendObject> &objects, bool withTexts)
{
    AlbumStrip::Items items;
    for (const services::BackendObject &object : objects) {
        // withTexts is false for the rounded strip, which shows covers only. The album strips also
        // get a title and an artist.
        auto item = AlbumStripItem::item();
        if (withTexts) {
            item->title = valueOr(object, "albumName");
            item->artist = valueOr(object, "artistName");
        }
        item->imageURL = QUrl(valueOr(object, "imageURL"));
        // An object without an album id opens nothing.
        if (const std::optional<QString> albumID = object.stringForKey(QStringLiteral("albumID")))
            item->setTarget(this, &MainViewController::albumView, *albumID);
        items.append(item);
    }
    return items;
}

AlbumStripView *MainViewController::addAlbumStrip(const QRect &frame, const QList<services::BackendObject> &objects)
{
    auto *strip = new AlbumStripView(services_.imageLoader());
    strip->setGeometry(frame);
    strip->setBackgroundColor(skinColor(services_.skins(), "scrollerBG"), ui::ScrollView::IndicatorStyle::White,
                              Qt::lightGray);
    strip->populateStripWithItems(stripItems(objects, true));
    // Strips created on an answer get the album separator. The rounded strip gets its own
    // separator with a different image in setupScroller.
    addSeparator(strip, layoutFor(view()->size()).albumSeparatorHeight)
        ->setImage(ui::Image(services_.skins().imageForKey(QStringLiteral("scrollerSeperator1"))));
    scrollView_->addSubview(strip);
    return strip;
}

ui::ImageView *MainViewController::addSeparator(QWidget *strip, int height)
{
    auto *separator = new ui::ImageView(strip);
    separator->setObjectName(QStringLiteral("separator"));
    // The width is never less than 320, even for a narrower strip. The object name is how relayout
    // finds this child to resize it.
    separator->setGeometry(0, 0, qMax(320, strip->width()), height);
    // Taps pass through the separator to the strip below.
    separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child added to a widget that is already shown stays hidden unless shown explicitly.
    separator->show();
    return separator;
}

void MainViewController::albumView(const QVariant &albumID)
{
    // makeAlbumPage is virtual, so a subclass can supply another page type here.
    std::unique_ptr<AlbumViewController> page = makeAlbumPage(albumID.toString());
    foundation::Log::write(QStringLiteral("Sending the link you asked of me -------> %1 ").arg(page->sentAlbumID()));
    // Without a navigation controller, the page is destroyed when it leaves scope and nothing
    // opens.
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(page), true);
}

void MainViewController::didTapSlide(int index)
{
    // The album of the picture shown, as loaded: not whatever the class holds by now, and once.
    if (index < 0 || index >= slideAlbumIDs_.size() || slideAlbumIDs_[index].isEmpty())
        return;
    foundation::Log::write(QString::number(index));
    albumView(slideAlbumIDs_[index]);
}

void MainViewController::orderTabs()
{
    // Pieces arrive in whatever order their answers do: Tab goes down the page as it is drawn.
    QWidget *previous = nullptr;
    for (QWidget *piece : {static_cast<QWidget *>(slider_.data()), static_cast<QWidget *>(featuredStrip_.data()),
                           static_cast<QWidget *>(roundedScroller_.data()), static_cast<QWidget *>(moreStrip_.data())}) {
        // Missing pieces and pieces that take no focus are left out of the chain. For example,
        // with only slider_ and moreStrip_ built, Tab goes slider then more albums.
        if (!piece || piece->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, piece);
        previous = piece;
    }
}

HomeLayout MainViewController::layoutFor(const QSize &view) const
{
    // Always the phone layout here; subclasses override it for other screen sizes.
    return HomeLayout::phone(view);
}

std::unique_ptr<AlbumViewController> MainViewController::makeAlbumPage(const QString &albumID) const
{
    auto page = std::make_unique<AlbumViewController>(services_);
    page->setSentAlbumID(albumID);
    return page;
}

void MainViewController::relayout()
{
    const QSize size = view()->size();
    const HomeLayout layout = layoutFor(size);
    // Null pieces are skipped, because the strips and slider exist only once their answers have
    // come in.
    const auto place = [](QWidget *widget, const QRect &frame) {
        if (widget)
            widget->setGeometry(frame);
    };
    place(scrollView_, HomeLayout::scrollView(size));
    place(label_, layout.label);
    place(separator_, layout.separator);
    place(slider_, layout.slider);
    place(featuredStrip_, layout.firstStrip);
    place(roundedScroller_, layout.roundedStrip);
    place(line_, layout.line);
    place(moreStrip_, layout.secondStrip);
    if (banner_)
        banner_->move(layout.bannerOrigin);
    for (AlbumStrip *strip : {static_cast<AlbumStrip *>(featuredStrip_.data()),
                              static_cast<AlbumStrip *>(roundedScroller_.data()),
                              static_cast<AlbumStrip *>(moreStrip_.data())}) {
        if (!strip)
            continue;
        // Separators follow their strip's new width, with the same 320 minimum used in
        // addSeparator.
        if (auto *separator = strip->findChild<ui::ImageView *>(QStringLiteral("separator")))
            separator->resize(qMax(320, strip->width()), separator->height());
    }
}

bool MainViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::Resize)
        relayout();
    // The event is still passed to the base class and its result returned, so the resize is not
    // swallowed.
    return ui::ViewController::eventFilter(watched, event);
}

ui::ScrollView *MainViewController::scrollView() const { return scrollView_; }
ui::ImageSlider *MainViewController::imageSlider() const { return slider_; }
RoundedAlbumStripView *MainViewController::roundedScroller() const { return roundedScroller_; }
AlbumStripView *MainViewController::featuredAlbumsStrip() const { return featuredStrip_; }
AlbumStripView *MainViewController::moreAlbumsStrip() const { return moreStrip_; }
services::AdBannerView *MainViewController::bannerView() const { return banner_; }
QStringList MainViewController::slideAlbumIDs() const { return slideAlbumIDs_; }
