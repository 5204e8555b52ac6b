#pragma once

#include "catalogue/ArtistHeaderView.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AppServices;
namespace net {
class HttpClient;
class Error;
} // namespace net
namespace ui {
class TableView;
}

// The page of one artist: a header with a blurred picture, a round profile picture, the name and
// the biography, then an optional row that follows the artist on the social network and the
// artist's catalogue albums, each opening its album page. Made per visit with the name set by
// setArtistString before the page is shown.
//
// Nothing here blocks the main thread: the artist-information, scrobbling and catalogue requests
// run on the network layer, each with a time-out, and call back on the main thread. The requests
// belong to the page: once it is gone no answer reaches it. When the artist cannot be found, the
// requests that need its id are not sent and the page shows what the other services know.
class ArtistViewController : public ui::ViewController, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    enum Section { FollowSection = 0, AlbumsSection = 1, SectionCount = 2 };

    // The services go on to the album pages the page opens.
    explicit ArtistViewController(AppServices &services, QObject *parent = nullptr);
    ~ArtistViewController() override;

    void setArtistString(const QString &artistString);
    QString artistString() const { return artistString_; }

    // The time-out of each of the page's requests.
    void setRequestTimeout(int milliseconds);

    void viewDidLoad() override;

    QString artistID() const { return artistID_; }
    QString artistBio() const { return artistBio_; }
    QString imageString() const { return imageString_; }
    QString artistProfilePic() const { return artistProfilePic_; }
    QString officialURL() const { return officialURL_; }
    QString twitterURL() const { return twitterURL_; }
    QString wikiURL() const { return wikiURL_; }
    QStringList albumTitle() const { return albumTitle_; }
    QStringList albumid() const { return albumid_; }
    QStringList albumImage() const { return albumImage_; }
    QStringList artist() const { return artist_; }
    ArtistHeaderView *header() const { return header_; }
    ui::TableView *artistTableView() const { return artistTableView_; }
    // How many requests are still waiting for their answer.
    int pendingRequests() const { return pending_; }

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    QString titleForHeader(ui::TableView &tableView, int section) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

signals:
    // Every request of the page has been answered or has failed.
    void lookupsFinished();

private:
    void getURLs();
    void getArtistBio();
    void getImages();
    void getArtistURL();
    void getAlbums(const QString &artistName);
    void getImagesDATA(const QByteArray &answer);
    void getArtistURlDATA(const QByteArray &answer);
    void fetchedData(const QByteArray &answer);
    void withoutArtistPictures();
    void showHeaderPicture();
    void showProfilePicture();
    void followOnSocialNetwork();
    void openAlbum(const QString &albumId);

    using Answer = std::function<void(const QByteArray &answer)>;
    // Sends a GET whose answer (or failure, logged without the address's query) arrives on the
    // main thread while the page lives.
    void request(const QUrl &url, const QString &what, Answer onAnswer, std::function<void()> onFailure = {});
    void requestEnded();

    AppServices &services_;
    QString artistString_;
    QString artistID_;
    QString artistBio_;
    QString imageString_;
    QString artistProfilePic_;
    QString officialURL_;
    QString twitterURL_;
    QString wikiURL_;
    QStringList albumTitle_;
    QStringList albumid_;
    QStringList albumImage_;
    QStringList artist_;
    QPointer<ArtistHeaderView> header_;
    QPointer<ui::TableView> artistTableView_;
    std::unique_ptr<net::HttpClient> client_;
    int pending_ = 0;
};
