/*
 * Fills an artist page from several web services: an artist search that yields an id, then
 * biography, pictures and links requests that need that id, and a catalogue album search sent
 * alongside it. Every request, every header image load and every worker job (biography cleaning,
 * picture blur) raises pending_ before it starts and lowers it through requestEnded when it ends,
 * so lookupsFinished fires once the count returns to zero. Without an id or usable pictures, the
 * header picture comes from the artist's top albums instead. Answers land in the member strings
 * and lists that the table callbacks read, and the table reloads when links or albums arrive.
 */
#include "catalogue/ArtistViewController.h"

#include "common/AppServices.h"

#include "catalogue/ArtistHeaderView.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/CatalogueNavigation.h"

#include "foundation/Log.h"
#include "graphics/StackBlur.h"
#include "net/HttpClient.h"
#include "net/ImageLoader.h"
#include "services/Analytics.h"
#include "services/ArtistInfoAPI.h"
#include "services/ArtistServiceSettings.h"
#include "services/UrlOpener.h"
#include "ui/AlertView.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QFutureWatcher>
#include <QVBoxLayout>
#include <QtConcurrent>

using services::ArtistInfoAPI;
using services::ArtistServiceSettings;

namespace {

const QColor pageGrey = QColor::fromRgbF(0.914f, 0.914f, 0.914f);
// Radius handed to graphics::stackBlur for the header picture.
constexpr int blurRadius = 70;
// Applied in the constructor; setRequestTimeout replaces it for later requests.
constexpr int defaultRequestTimeoutMs = 15000;

QImage placeholderPicture()
{
    return ui::Image::named(QStringLiteral("album-placeholder.png")).image();
}

} // namespace

ArtistViewController::ArtistViewController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
    , client_(std::make_unique<net::HttpClient>(services.settings()))
{
    // The client's transfer time-out is the per-request limit of every lookup this page sends.
    client_->setTransferTimeout(defaultRequestTimeoutMs);
}

ArtistViewController::~ArtistViewController() = default;

void ArtistViewController::setArtistString(const QString &artistString)
{
    artistString_ = artistString;
}

void ArtistViewController::setRequestTimeout(int milliseconds)
{
    client_->setTransferTimeout(milliseconds);
}

void ArtistViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, pageGrey);
    root->setPalette(palette);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    // The table is grouped, so the follow row and the albums fall into separate sections.
    artistTableView_ = new ui::TableView(ui::TableViewStyle::Grouped, root);
    artistTableView_->setDataSource(this);
    artistTableView_->setDelegate(this);
    artistTableView_->setBackgroundColor(pageGrey);
    layout->addWidget(artistTableView_);

    setTitle(artistString_);
    services_.analytics().sendScreenView(artistString_);

    // The header is handed to the table view through release(); header_ is a QPointer, so later
    // callbacks see null once the header is destroyed.
    auto header = std::make_unique<ArtistHeaderView>();
    header_ = header.get();
    header_->setName(artistString_);
    artistTableView_->setTableHeaderView(header.release());

    // Both chains start at once: the id lookup and the album search need nothing from each other.
    getURLs();
    getAlbums(artistString_);
}

void ArtistViewController::request(const QUrl &url, const QString &what, Answer onAnswer,
                                   std::function<void()> onFailure)
{
    // Counted before sending, so the count is already raised when a callback runs.
    ++pending_;
    client_->get(
        url, this,
        [this, onAnswer](const net::Response &response) {
            // onAnswer runs before requestEnded, so requests it sends raise pending_ first and the
            // count cannot touch zero between steps. Trace: after viewDidLoad the count is 2; the
            // id answer sends three more (5), then this request ends (4).
            onAnswer(response.body);
            requestEnded();
        },
        [this, what, url, onFailure](const net::Error &error) {
            // The address goes through loggable, so the log never holds its query.
            foundation::Log::write(QStringLiteral("The artist page could not read the %1 (%2): %3")
                                       .arg(what, ArtistInfoAPI::loggable(url), error.description()));
            // onFailure is optional; requests without one are only logged.
            if (onFailure)
                onFailure();
            requestEnded();
        });
}

void ArtistViewController::requestEnded()
{
    // Only the step back to zero emits, so lookupsFinished comes once per run of lookups.
    if (--pending_ == 0)
        emit lookupsFinished();
}

void ArtistViewController::getURLs()
{
    request(
        ArtistInfoAPI::artistSearchURL(services_.settings(), artistString_), tr("artist's id"),
        [this](const QByteArray &answer) {
            const std::optional<QString> id = ArtistInfoAPI::readArtistID(answer);
            // No id means the biography, pictures and links are never asked for; only the
            // top-album picture is tried.
            if (!id) {
                foundation::Log::write(QStringLiteral("No artist named \"%1\" is known").arg(artistString_));
                withoutArtistPictures();
                return;
            }
            // Stored before the three requests below, which build their addresses from it.
            artistID_ = *id;
            getArtistBio();
            getImages();
            getArtistURL();
        },
        [this] { withoutArtistPictures(); });
}

void ArtistViewController::getArtistBio()
{
    const QUrl address = ArtistInfoAPI::biographyURL(services_.settings(), artistID_);
    request(address, tr("biography"), [this](const QByteArray &answer) {
        // A biography may run to megabytes: it is read and cleaned on a worker, and the page, if it
        // is still there, shows it when that ends.
        ++pending_;
        // The watcher is a child of the page, so it is deleted with it.
        auto *cleaning = new QFutureWatcher<QString>(this);
        connect(cleaning, &QFutureWatcher<QString>::finished, this, [this, cleaning] {
            artistBio_ = cleaning->result();
            // The header may be gone by the time the worker ends, so it is checked; the text is
            // kept in artistBio_ either way.
            if (header_)
                header_->setBiography(artistBio_);
            cleaning->deleteLater();
            requestEnded();
        });
        cleaning->setFuture(QtConcurrent::run(
            [answer] { return ArtistInfoAPI::cleanBiography(ArtistInfoAPI::readBiography(answer)); }));
    });
}

void ArtistViewController::getImages()
{
    request(
        ArtistInfoAPI::picturesURL(services_.settings(), artistID_), tr("pictures"),
        [this](const QByteArray &answer) { getImagesDATA(answer); }, [this] { withoutArtistPictures(); });
}

void ArtistViewController::getImagesDATA(const QByteArray &answer)
{
    const ArtistInfoAPI::Pictures pictures = ArtistInfoAPI::readPictures(answer);
    // A reply with no pictures, or an empty first address, falls back to the top-album picture.
    if (pictures.none || pictures.firstURL.isEmpty()) {
        withoutArtistPictures();
        return;
    }
    imageString_ = pictures.firstURL;
    // The first picture serves as both the blurred header and the profile portrait unless it is
    // the placeholder address below.
    artistProfilePic_ = pictures.firstURL;
    // The scrobbling service's stand-in picture makes a poor portrait; the header still blurs it.
    if (artistProfilePic_ == ArtistServiceSettings::scrobblingPlaceholderURL.value(services_.settings()))
        artistProfilePic_ = ArtistServiceSettings::profileReplacementURL.value(services_.settings());
    showHeaderPicture();
    showProfilePicture();
}

void ArtistViewController::withoutArtistPictures()
{
    const QUrl address = ArtistInfoAPI::topAlbumsURL(services_.settings(), artistString_);
    request(address, tr("top albums"), [this](const QByteArray &answer) {
        // The address may come out empty; showHeaderPicture then does nothing.
        imageString_ = ArtistInfoAPI::readTopAlbumPicture(answer);
        showHeaderPicture();
    });
}

void ArtistViewController::showHeaderPicture()
{
    // Returning before the increment leaves the count untouched when there is nothing to load.
    if (imageString_.isEmpty() || !header_)
        return;
    ++pending_;
    services_.imageLoader().load(
        QUrl(imageString_), header_,
        [this](const QImage &picture) {
            // Blurring runs on a worker, and its watcher, a child of the page, ends the count only
            // after the blurred image is set.
            auto *blurring = new QFutureWatcher<QImage>(this);
            connect(blurring, &QFutureWatcher<QImage>::finished, this, [this, blurring] {
                if (header_)
                    header_->setBlurredPicture(blurring->result());
                blurring->deleteLater();
                requestEnded();
            });
            blurring->setFuture(QtConcurrent::run([picture] { return graphics::stackBlur(picture, blurRadius); }));
        },
        [this](const net::Error &) { requestEnded(); });
}

void ArtistViewController::showProfilePicture()
{
    if (!header_)
        return;
    // The placeholder shows at once and stays if the address is empty or the load fails.
    header_->setProfilePicture(placeholderPicture());
    if (artistProfilePic_.isEmpty())
        return;
    ++pending_;
    services_.imageLoader().load(
        QUrl(artistProfilePic_), this,
        [this](const QImage &picture) {
            // The header is checked again because it may go while the load is running.
            if (header_)
                header_->setProfilePicture(picture);
            requestEnded();
        },
        [this](const net::Error &) { requestEnded(); });
}

void ArtistViewController::getArtistURL()
{
    request(ArtistInfoAPI::linksURL(services_.settings(), artistID_), tr("links"),
            [this](const QByteArray &answer) { getArtistURlDATA(answer); });
}

void ArtistViewController::getArtistURlDATA(const QByteArray &answer)
{
    const ArtistInfoAPI::Links links = ArtistInfoAPI::readLinks(services_.settings(), answer);
    officialURL_ = links.official;
    twitterURL_ = links.twitter;
    wikiURL_ = links.wiki;
    // The reload lets numberOfRowsInSection show or hide the follow row for the new handle.
    if (artistTableView_)
        artistTableView_->reloadData();
}

void ArtistViewController::getAlbums(const QString &artistName)
{
    request(CatalogueAPI::albumSearchURL(services_.settings(), artistName), tr("albums"),
            [this](const QByteArray &answer) { fetchedData(answer); });
}

void ArtistViewController::fetchedData(const QByteArray &answer)
{
    const CatalogueAnswer read = CatalogueAPI::readAnswer(answer, CatalogueRequest::AlbumSearch);
    // Any answer form other than Results, such as an error, leaves the lists empty and the table
    // as it was.
    if (read.form != CatalogueAnswer::Form::Results)
        return;
    const CatalogueLists &lists = read.lists;
    const QString artistKey = QStringLiteral("artist");
    const QString idKey = QStringLiteral("albumId");
    for (int row = 0; row < lists.count(); ++row) {
        // A row whose artist field does not contain the page's name as a substring is skipped; a
        // row with no artist field is kept. "Adele" thus keeps "Adele & Friends" but drops
        // "Various Artists".
        if (lists.contains(artistKey, row) && !lists.value(artistKey, row).contains(artistString_))
            continue;
        // An album without an id could never be opened.
        if (lists.value(idKey, row).isEmpty())
            continue;
        // The four lists grow together, so one index names the same album in each of them.
        artist_.append(lists.value(artistKey, row));
        albumid_.append(lists.value(idKey, row));
        albumTitle_.append(lists.value(QStringLiteral("albumName"), row));
        albumImage_.append(lists.value(QStringLiteral("img200x200"), row));
    }
    if (artistTableView_)
        artistTableView_->reloadData();
}

int ArtistViewController::numberOfSections(ui::TableView &)
{
    return SectionCount;
}

int ArtistViewController::numberOfRowsInSection(ui::TableView &, int section)
{
    if (section == FollowSection)
        return twitterURL_.isEmpty() || twitterURL_ == ArtistInfoAPI::twitterMarker ? 0 : 1;
    // Every other section, the albums section included, uses the album count.
    return static_cast<int>(albumTitle_.size());
}

QString ArtistViewController::titleForHeader(ui::TableView &, int section)
{
    return section == AlbumsSection ? tr("Albums") : QString();
}

qreal ArtistViewController::heightForRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    // 47 points for the follow row, 75 for an album row with its cover.
    return indexPath.section == FollowSection ? 47 : 75;
}

std::unique_ptr<ui::TableViewCell> ArtistViewController::cellForRow(ui::TableView &tableView,
                                                                    const ui::IndexPath &indexPath)
{
    if (indexPath.section == FollowSection) {
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default);
        cell->textLabel()->setText(QStringLiteral("Follow @%1").arg(twitterURL_));
        cell->imageView()->setImage(ui::Image::named(QStringLiteral("twitterlogo")).image());
        return cell;
    }
    const int row = indexPath.row;
    auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle);
    // value(row) answers an empty string for a row past the end rather than failing.
    cell->textLabel()->setText(albumTitle_.value(row));
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->detailTextLabel()->setText(artist_.value(row));
    cell->setBackgroundColor(Qt::transparent);
    // The placeholder shows until the cover arrives.
    cell->imageView()->setImage(placeholderPicture());
    // The QPointer lets the callback skip a cell that has been destroyed before its cover loads.
    const QPointer<ui::TableViewCell> target = cell.get();
    services_.imageLoader().load(
        QUrl(albumImage_.value(row)), cell.get(),
        [target](const QImage &cover) {
            if (target)
                target->imageView()->setImage(cover);
        },
        {}, net::ImageLoader::CachePolicy::RefreshCached);
    tableView.setBackgroundColor(Qt::transparent);
    return cell;
}

void ArtistViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    // The selection is cleared with animation before either action runs.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == FollowSection)
        followOnSocialNetwork();
    else
        openAlbum(albumid_.value(indexPath.row));
}

void ArtistViewController::followOnSocialNetwork()
{
    // The account name was checked when it was read: letters, digits and "_" only.
    QUrl inApplication(QStringLiteral("twitter://user"));
    inApplication.setQuery(QStringLiteral("screen_name=") + twitterURL_);
    const QUrl onTheWeb = ArtistInfoAPI::socialProfileURL(services_.settings(), twitterURL_);
    // The app's own address is used if the opener says it can open it, the web profile otherwise;
    // a failure on either path brings up the alert.
    const bool opened = services::UrlOpener::canOpenUrl(inApplication) ? services::UrlOpener::openUrl(inApplication)
                                                                        : services::UrlOpener::openUrl(onTheWeb);
    if (!opened)
        ui::AlertView::show(tr("Could not open the profile"),
                            tr("No application on this computer opens web pages, so @%1 cannot be shown.").arg(twitterURL_),
                            nullptr, tr("OK"));
}

void ArtistViewController::openAlbum(const QString &albumId)
{
    // The page's services go on to the album page it opens.
    catalogueNavigation::openAlbumPage(*this, services_, albumId);
}
