/*
 * Shows an album's tracks and acts on a chosen one. viewDidLoad sends the album-tracks request;
 * received fills tracks_ and, if any track came back, builds the header, footer and bar button
 * from the first entry, while failed shows an alert, and both emit loaded. The cover is then
 * blurred and reduced to dominant colours on a background thread, and coverProcessed paints the
 * header, footer and, while shown, the navigation bar, whose earlier look is saved on appearing
 * and restored on leaving. A row tap hands tags back to an editor on the stack or opens a song
 * search.
 */
#include "catalogue/AlbumViewController.h"

#include "common/AppServices.h"

#include "catalogue/AlbumPageHeaderView.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/CatalogueNavigation.h"
#include "catalogue/CoverFetch.h"
#include "catalogue/TrackMetadata.h"
#include "common/SettingsKeys.h"
#include "common/TagHandOff.h"
#include "common/TagHandOffReceiver.h"

#include "foundation/Dispatch.h"
#include "foundation/Settings.h"
#include "graphics/DarkColor.h"
#include "graphics/DominantColors.h"
#include "graphics/StackBlur.h"
#include "services/Analytics.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationBarLook.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressHUD.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>
#include <QUrl>

namespace {

// How many colours DominantColors is asked for; only the first two are used.
constexpr int dominantColorCount = 5;
// The header's cover has no hurry: it is only waited for by the header, which shows the
// placeholder meanwhile.
constexpr int headerCoverWaitMs = 60000;
const QString cellIdentifier = QStringLiteral("Track");

// Offsets from the sheet's first other button, in the order searchArtist passes the titles.
enum SheetButton { shareButton = 0, moreByArtistButton = 1 };

} // namespace

QString AlbumViewController::failureAlertTitle()
{
    return tr("Could not load the album");
}

AlbumViewController::AlbumViewController(AppServices &services, QObject *parent)
    : AlbumViewController(services, AlbumPageGeometry::phone(), parent)
{
}

// tracks_ starts keyed like an album-tracks answer, so the field accessors have their keys before
// any answer arrives.
AlbumViewController::AlbumViewController(AppServices &services, const AlbumPageGeometry &geometry, QObject *parent)
    : ui::TableViewController(ui::TableViewStyle::Plain, parent)
    , services_(services)
    , geometry_(geometry)
    , tracks_(CatalogueAPI::keysOf(CatalogueRequest::AlbumTracks))
{
}

AlbumViewController::~AlbumViewController()
{
    request_.cancel();
}

// Each accessor answers one column of the answer, one string per track, under the catalogue's
// field name.
QStringList AlbumViewController::albumName() const { return tracks_.list(QStringLiteral("albumName")); }
QStringList AlbumViewController::albumImage() const { return tracks_.list(QStringLiteral("img400x400")); }
QStringList AlbumViewController::artist() const { return tracks_.list(QStringLiteral("artistName")); }
QStringList AlbumViewController::trackName() const { return tracks_.list(QStringLiteral("trackName")); }
QStringList AlbumViewController::releaseDate() const { return tracks_.list(QStringLiteral("releaseDate")); }
QStringList AlbumViewController::genre() const { return tracks_.list(QStringLiteral("genre")); }
QStringList AlbumViewController::copyright() const { return tracks_.list(QStringLiteral("copyright")); }

AlbumPageHeaderView *AlbumViewController::headerView() const
{
    return header_;
}

void AlbumViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    tableView()->setBackgroundColor(Qt::white);
    // The keyboard's way to the bar button's sheet: the menu key, or Shift+F10.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto *shortcut = new QShortcut(keys, view());
        // Limited to this page's view and its children, so the keys do nothing while another
        // screen holds focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { searchArtist(); });
    }
    getData();
}

void AlbumViewController::getData()
{
    // getData can run again: the previous request is cancelled first so only one answer arrives,
    // and any earlier HUD goes without animation before a new one shows.
    request_.cancel();
    state_ = State::Loading;
    ui::ProgressHUD::hideHUDForView(tableView(), false);
    progress_ = ui::ProgressHUD::showHUDAddedTo(tableView(), true);
    // The album id is read at this point, so it must be set before the view loads.
    request_ = CatalogueAPI::albumTracks(
        services_.httpClient(), services_.settings(), sentAlbumID_, this,
        [this](const CatalogueLists &tracks) { received(tracks); },
        [this](const net::Error &error) { failed(error.description()); });
}

void AlbumViewController::received(const CatalogueLists &tracks)
{
    tracks_ = tracks;
    ui::ProgressHUD::hideHUDForView(tableView(), true);
    state_ = State::Shown;
    // An empty answer leaves the page without header, footer or bar button; the table still
    // reloads and loaded is still emitted.
    if (!tracks_.isEmpty())
        setupTheController();
    tableView()->reloadData();
    emit loaded();
}

void AlbumViewController::failed(const QString &message)
{
    ui::ProgressHUD::hideHUDForView(tableView(), true);
    state_ = State::Failed;
    // The alert has no delegate and only informs; loaded is emitted as on success, so a waiter
    // learns the load ended either way.
    ui::AlertView::show(failureAlertTitle(), message, nullptr, tr("Ok"));
    emit loaded();
}

// Album-level values are read from the first track's entry.
QString AlbumViewController::entry0(const QString &key) const
{
    return tracks_.value(key, 0);
}

QString AlbumViewController::pageName() const
{
    // For example, album "Night" by "Band" gives "Night - Band"; the same text titles the page,
    // names the analytics screen and heads the action sheet.
    return QStringLiteral("%1 - %2").arg(entry0(QStringLiteral("albumName")), entry0(QStringLiteral("artistName")));
}

void AlbumViewController::setupTheController()
{
    services_.analytics().sendScreenView(pageName());

    // The action item opens the same sheet as the menu-key shortcuts.
    auto *action = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action, this);
    action->setAction(this, [this] { searchArtist(); });
    navigationItem()->setRightBarButtonItem(action);

    // Built here rather than in viewDidLoad because its texts come from the answer.
    header_ = new AlbumPageHeaderView(services_.imageLoader(), geometry_);
    header_->setTexts(entry0(QStringLiteral("albumName")), entry0(QStringLiteral("artistName")),
                      entry0(QStringLiteral("genre")), entry0(QStringLiteral("releaseDate")));
    header_->loadCover(QUrl(entry0(QStringLiteral("img400x400"))));
    tableView()->setTableHeaderView(header_);

    const QRect frame = geometry_.footerLabel;
    auto *footer = new QWidget;
    // The footer is just tall enough to reach the label's bottom edge: a frame at y 10 with height
    // 20 has bottom 29 and gives a height of 30.
    footer->resize(320, frame.bottom() + 1);
    footerLabel_ = new ui::Label(QStringLiteral("©%1").arg(entry0(QStringLiteral("copyright"))), footer);
    footerLabel_->setFont(ui::Font::boldSystemFont(12));
    footerLabel_->setTextColor(QColor(142, 142, 147));
    // The label runs from its x to the view's right edge, clamped at 0 for a view narrower than
    // that offset.
    footerLabel_->setGeometry(frame.x(), frame.y(), qMax(0, view()->width() - frame.x()), frame.height());
    tableView()->setTableFooterView(footer);

    setTitle(pageName());
    // Called after the header and footer exist, since coverProcessed writes into both.
    loadCover();
}

void AlbumViewController::loadCover()
{
    // The controller may be gone when the background work returns; the weak pointer lets the
    // main-thread step check that.
    const QPointer<AlbumViewController> self(this);
    // Copied out so the background lambda reads no member of the controller.
    const int radius = geometry_.blurRadius;
    CoverFetch::image(services_.imageLoader(), QUrl(entry0(QStringLiteral("img400x400"))), headerCoverWaitMs, this,
                      [self, radius](const QImage &cover) {
                          // A null image stops here: no colours are set and headerReady is not
                          // emitted.
                          if (cover.isNull())
                              return;
                          // Blurring and colour counting run on a background thread; only the
                          // finished values come back to the main thread, where the widgets are
                          // touched.
                          foundation::Dispatch::toBackground([self, radius, cover] {
                              const QImage blurred = graphics::stackBlur(cover, radius);
                              const QList<QColor> colors = graphics::DominantColors::fromImage(cover, dominantColorCount);
                              foundation::Dispatch::toMain([self, blurred, colors] {
                                  if (self)
                                      self->coverProcessed(blurred, colors);
                              });
                          });
                      });
}

void AlbumViewController::coverProcessed(const QImage &blurred, const QList<QColor> &colors)
{
    // Missing colours fall back to white: if only one colour is found, the band, the footer and
    // the bar's tint all get white.
    firstColor_ = colors.value(0, Qt::white);
    secondColor_ = colors.value(1, Qt::white);
    if (header_) {
        header_->setBlurredCover(blurred);
        header_->setBandColor(*secondColor_);
    }
    if (footerLabel_) {
        QColor footerColor = *secondColor_;
        footerColor.setAlphaF(0.8f);
        footerLabel_->setTextColor(footerColor);
    }
    // Before the page appears the bar is left alone; viewWillAppear applies the colours when it
    // does, so the page ends up coloured whichever of the cover and the appearance comes first.
    const AppearanceState shown = appearanceState();
    if (shown == AppearanceState::Appearing || shown == AppearanceState::Appeared)
        applyBarColors();
    emit headerReady();
}

void AlbumViewController::applyBarColors()
{
    ui::NavigationController *navigation = navigationController();
    // A call from viewWillAppear before the cover is processed changes nothing.
    if (!navigation || !firstColor_ || !secondColor_)
        return;
    ui::NavigationBar *bar = navigation->navigationBar();
    QColor barTint = *firstColor_;
    barTint.setAlphaF(0.8f);
    bar->setBarTintColor(barTint);
    bar->setTintColor(*secondColor_);
    // The title and status-bar text are chosen against the first colour, the bar's tint, so they
    // stay readable on it.
    const bool dark = graphics::isDarkColor(*firstColor_);
    ui::TextAttributes title;
    title.foregroundColor = dark ? QColor(Qt::white) : QColor(Qt::black);
    bar->setTitleTextAttributes(title);
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(dark ? ui::Application::StatusBarStyle::LightContent
                                            : ui::Application::StatusBarStyle::Default);
    bar->setTranslucent(true);
}

void AlbumViewController::restoreBar()
{
    // The bar is remembered rather than asked for: while the page is popped it may already have
    // left its navigation controller.
    if (bar_ && barBefore_)
        barBefore_->applyTo(*bar_);
}

void AlbumViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    ui::NavigationController *navigation = navigationController();
    // The look is saved only the first time or when a different bar shows the page; otherwise a
    // page shown again would save its own album colours as the earlier look.
    if (navigation && (!barBefore_ || bar_ != navigation->navigationBar())) {
        bar_ = navigation->navigationBar();
        barBefore_ = std::make_unique<ui::NavigationBarLook>(ui::NavigationBarLook::of(*bar_));
    }
    applyBarColors();
}

void AlbumViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    // A tap still waiting for the cover opens nothing once the user has gone elsewhere.
    if (pendingTap_) {
        delete pendingTap_;
        ui::ProgressHUD::hideHUDForView(tableView(), false);
    }
    restoreBar();
}

int AlbumViewController::numberOfSections(ui::TableView &)
{
    return 1;
}

int AlbumViewController::numberOfRowsInSection(ui::TableView &, int)
{
    return tracks_.count();
}

std::unique_ptr<ui::TableViewCell> AlbumViewController::cellForRow(ui::TableView &tableView,
                                                                   const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    // A new Subtitle cell is made only when the table has none to reuse.
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, cellIdentifier);
    const int row = indexPath.row;
    cell->textLabel()->setText(tracks_.value(QStringLiteral("trackName"), row));
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->detailTextLabel()->setText(tracks_.value(QStringLiteral("artistName"), row));
    cell->setBackgroundColor(Qt::transparent);
    return cell;
}

qreal AlbumViewController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return geometry_.rowHeight;
}

void AlbumViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    // Deselected first, so the highlight goes whatever the tap leads to.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int row = indexPath.row;
    // Drops a tap on a row beyond the current answer.
    if (row < 0 || row >= tracks_.count())
        return;
    // The flag is on during the tag editor's album lookup; with an editor still on this stack, the
    // tap ends in handTagsBack instead of a song search.
    if (services_.settings().value(settingsKeys::isSettingTags)) {
        if (ui::ViewController *editor = tagEditorOnStack()) {
            handTagsBack(row, editor);
            return;
        }
        // The editor's lookup was left without a pick: the flag is stale.
        services_.settings().setValue(settingsKeys::isSettingTags, false);
    }
    openSearchForRow(row);
}

ui::ViewController *AlbumViewController::tagEditorOnStack() const
{
    ui::NavigationController *navigation = navigationController();
    if (!navigation)
        return nullptr;
    for (ui::ViewController *screen : navigation->viewControllers()) {
        // The first screen in the stack's list that can take a tag hand-off is taken as the
        // editor.
        if (dynamic_cast<TagHandOffReceiver *>(screen))
            return screen;
    }
    return nullptr;
}

QObject *AlbumViewController::beginTap()
{
    // One tap at a time: a newer tap deletes the context object given to the earlier fetch and
    // puts up a fresh HUD.
    delete pendingTap_;
    // A child of this controller, so it goes with the page at the latest.
    pendingTap_ = new QObject(this);
    ui::ProgressHUD::hideHUDForView(tableView(), false);
    ui::ProgressHUD::showHUDAddedTo(tableView(), true);
    return pendingTap_;
}

void AlbumViewController::endTap()
{
    ui::ProgressHUD::hideHUDForView(tableView(), true);
    if (pendingTap_)
        pendingTap_->deleteLater();
    pendingTap_ = nullptr;
}

void AlbumViewController::handTagsBack(int row, ui::ViewController *editor)
{
    // The editor is held weakly: if it is popped or destroyed while the cover loads, the callback
    // stops.
    const QPointer<ui::ViewController> target(editor);
    CoverFetch::pngBytes(services_.imageLoader(), QUrl(entry0(QStringLiteral("img400x400"))), coverWaitMs, beginTap(),
                         [this, row, target](const QByteArray &cover) {
                             endTap();
                             ui::NavigationController *navigation = navigationController();
                             if (!target || !navigation)
                                 return;
                             // The tags go into settings before the editor's resetwithInfo is
                             // called.
                             tagsForRow(row, cover).write(services_.settings());
                             dynamic_cast<TagHandOffReceiver *>(target.data())->resetwithInfo();
                             // This page goes with the pops: touch nothing of it afterwards.
                             while (navigation->topViewController() && navigation->topViewController() != target &&
                                    navigation->popViewController(true)) {
                             }
                         });
}

void AlbumViewController::openSearchForRow(int row)
{
    // For example, track "Song" by "Band" searches for "Song - Band".
    const QString term = QStringLiteral("%1 - %2").arg(tracks_.value(QStringLiteral("trackName"), row),
                                                         tracks_.value(QStringLiteral("artistName"), row));
    // Without searchAssume the search opens at once with no metadata; with it, the cover is
    // fetched first so the metadata carries the album art.
    if (!services_.settings().value(settingsKeys::searchAssume)) {
        catalogueNavigation::openSongSearch(*this, services_, term, std::nullopt);
        return;
    }
    CoverFetch::pngBytes(services_.imageLoader(), QUrl(entry0(QStringLiteral("img400x400"))), coverWaitMs, beginTap(),
                         [this, row, term](const QByteArray &cover) {
                             endTap();
                             catalogueNavigation::openSongSearch(*this, services_, term, metadataForRow(row, cover));
                         });
}

TrackMetadata AlbumViewController::metadataForRow(int row, const QByteArray &coverPng) const
{
    TrackMetadata metadata;
    metadata.trackName = tracks_.value(QStringLiteral("trackName"), row);
    metadata.artist = tracks_.value(QStringLiteral("artistName"), row);
    metadata.album = tracks_.value(QStringLiteral("albumName"), row);
    metadata.genre = tracks_.value(QStringLiteral("genre"), row);
    metadata.year = TrackMetadata::yearOf(tracks_.value(QStringLiteral("releaseDate"), row));
    metadata.albumArt = coverPng;
    // The track number comes from the row's position, not from the answer.
    metadata.track = TrackMetadata::trackNumberOfRow(row);
    return metadata;
}

TagHandOff AlbumViewController::tagsForRow(int row, const QByteArray &coverPng) const
{
    // The hand-off copies the same fields as the song-search metadata, trackName becoming title,
    // so both paths agree.
    const TrackMetadata metadata = metadataForRow(row, coverPng);
    TagHandOff tags;
    tags.title = metadata.trackName;
    tags.artist = metadata.artist;
    tags.album = metadata.album;
    tags.genre = metadata.genre;
    tags.track = metadata.track;
    tags.year = metadata.year;
    tags.albumArt = metadata.albumArt;
    return tags;
}

void AlbumViewController::searchArtist()
{
    // The sheet's title and actions use the first track, so nothing opens before tracks arrive.
    if (tracks_.isEmpty())
        return;
    // The controller is passed as the sheet's delegate, so the choice comes back through
    // actionSheetClickedButton.
    auto sheet = std::make_unique<ui::ActionSheet>(pageName(), this, tr("Cancel"), QString(),
                                                   QStringList{tr("Share"), tr("More by Artist")});
    ui::ActionSheet::showInView(std::move(sheet), view());
}

void AlbumViewController::actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex)
{
    if (buttonIndex == actionSheet.cancelButtonIndex())
        return;
    // Turned into an offset from the first other button to match SheetButton: the second title,
    // More by Artist, gives 1.
    switch (buttonIndex - actionSheet.firstOtherButtonIndex()) {
    case shareButton:
        share();
        break;
    case moreByArtistButton:
        catalogueNavigation::openArtistPage(*this, services_, entry0(QStringLiteral("artistName")));
        break;
    default:
        break;
    }
}

void AlbumViewController::share()
{
    // Three lines: the album name, the artist and the cover address.
    const QString texts = QStringList{entry0(QStringLiteral("albumName")), entry0(QStringLiteral("artistName")),
                                      entry0(QStringLiteral("img400x400"))}
                              .join(QLatin1Char('\n'));
    ui::AlertView *alert = ui::AlertView::show(tr("Share"), texts, nullptr, tr("Cancel"), {tr("Copy")});
    // Read now, so the lambda compares against a plain int rather than holding the alert.
    const int copyButton = alert->firstOtherButtonIndex();
    connect(alert, &ui::AlertView::dismissed, this, [texts, copyButton](int buttonIndex) {
        // Only Copy puts the text on the clipboard; Cancel just closes the alert.
        if (buttonIndex == copyButton)
            QGuiApplication::clipboard()->setText(texts);
    });
}
