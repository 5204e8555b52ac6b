/*
 * Exercises AlbumSearchController on screen over a fake catalogue server. The fixture shows the
 * controller on a navigation stack. searchFor types a term, presses Enter and waits for
 * searchFinished, while sentTerms reads back the decoded q value of every album-search request the
 * server got. The tests follow an answer into table rows and covers and a tap into an album page.
 * They also cover giving up a running search for a newer or blank one, repeats after empty
 * answers, the failure alert, and the tag editor's full lookup round trip.
 */
#include "ScreenFixture.h"

#include "catalogue/AlbumSearchController.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/SearchViewController.h"
#include "library/TagEditsViewController.h"

#include "net/HttpClient.h"
#include "support/LogCapture.h"
#include "ui/Image.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QUrlQuery>

using screentest::catalogueAnswer;
using testsupport::FakeCatalogueServer;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

class AlbumSearchControllerTest : public screentest::ScreenFixture {
protected:
    // Types the term into the search bar and presses Enter, then waits for the answer.
    void searchFor(const QString &term)
    {
        // Connected before Enter is pressed, so even a quick answer is seen. It is disconnected
        // afterwards because the lambda refers to a local.
        bool finished = false;
        const auto connection =
            QObject::connect(&albumSearch, &AlbumSearchController::searchFinished, [&] { finished = true; });
        QLineEdit *field = albumSearch.searchBar()->textField();
        field->setText(term);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        const bool answered = waitUntil([&] { return finished; }, 10000);
        // The disconnect comes before the assert, so a failed wait still leaves no handler
        // pointing into this returned frame.
        QObject::disconnect(connection);
        ASSERT_TRUE(answered);
    }

    QStringList sentTerms()
    {
        QStringList terms;
        for (const FakeRequest &request : server.http().requests()) {
            if (request.path == FakeCatalogueServer::pathOf(FakeCatalogueServer::Endpoint::AlbumSearch))
                terms << QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("q", QUrl::FullyDecoded);
        }
        return terms;
    }

    AlbumSearchController albumSearch{services};
};

} // namespace

TEST_F(AlbumSearchControllerTest, AnswersBecomeRowsWithCoversAndATapOpensTheAlbumAsSent)
{
    testsupport::LogCapture log;
    show(albumSearch);
    searchFor("Simon & Garfunkel");
    EXPECT_EQ(sentTerms(), QStringList{"Simon & Garfunkel"}) << "the '&' stays part of the term";
    EXPECT_FALSE(albumSearch.activityView()->isActivityImageShown());

    ui::TableView &table = *albumSearch.table();
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    // Rows are 75 points tall.
    EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(2, 0)).height(), 75);
    ASSERT_TRUE(waitUntil([&] { return table.cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)); }));
    ui::TableViewCell *cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
    EXPECT_EQ(cell->textLabel()->text(), "Homogenic");
    EXPECT_EQ(cell->detailTextLabel()->text(), "Björk");
    const QImage placeholder = ui::Image::named("album-placeholder.png").image();
    // The cover replaces the placeholder image once fetched, so waiting for a different image
    // shows it arrived.
    ASSERT_TRUE(waitUntil([&] { return cell->imageView()->image() != placeholder; }));

    // Row 2 and then row 0 each open a page for their own id and log that id in the stated line.
    // Popping without animation returns to the list before the next tap.
    for (const auto &[row, id] : {std::pair{2, "1440859123"}, std::pair{0, "1440857781"}}) {
        albumSearch.didSelectRow(table, ui::IndexPath::forRow(row, 0));
        auto *page = qobject_cast<AlbumViewController *>(top());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->sentAlbumID(), id);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Sending the link you asked of me -------> %1 ").arg(id)));
        navigation->popViewController(false);
    }
}

// The album page the search opens goes on with the search's services: a track's search there
// hands its downloads to their queue.
TEST_F(AlbumSearchControllerTest, AnAlbumsTrackSearchDownloadsToTheSearchsQueue)
{
    show(albumSearch);
    searchFor("Bookends");
    albumSearch.didSelectRow(*albumSearch.table(), ui::IndexPath::forRow(0, 0));
    auto *page = qobject_cast<AlbumViewController *>(top());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->trackName().isEmpty(); }));
    page->didSelectRow(*page->tableView(), ui::IndexPath::forRow(0, 0));
    // Waits past the album page's cover delay, plus a margin, for the search screen to be pushed.
    auto *search = waitForTop<SearchViewController>(AlbumViewController::coverWaitMs + 4000);
    ASSERT_TRUE(search);
    // The pushed search uses the fixture's download queue, the same object the album search was
    // built with.
    EXPECT_EQ(search->downloadQueue(), &downloads);
}

TEST_F(AlbumSearchControllerTest, ComingBackShowsTheTermAsTyped)
{
    show(albumSearch);
    searchFor(QStringLiteral("Beyoncé Knowles"));
    // text() holds the term percent-encoded as sent: é as the UTF-8 bytes %C3%A9 and the space as
    // %20.
    EXPECT_EQ(albumSearch.text(), "Beyonc%C3%A9%20Knowles");
    // Clearing the bar and then pushing and popping another screen checks that returning puts back
    // the decoded term, not the encoded one.
    albumSearch.searchBar()->setText(QString());
    navigation->pushViewController(std::make_unique<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(albumSearch.searchBar()->text(), QStringLiteral("Beyoncé Knowles"));
}

TEST_F(AlbumSearchControllerTest, ANewSearchGivesUpTheOneBefore)
{
    // The first answer trickles in over about half a second, the second over about a second, so
    // a search that was not given up would land first.
    server.http().route("/app/zEziroz.php", [](const FakeRequest &request) {
        const QString term = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("q");
        FakeResponse answer = catalogueAnswer({QJsonObject{{"albumName", term}, {"albumId", term}}});
        // Eight-byte chunks with 50 or 100 ms pauses keep both answers arriving long enough for
        // the second search to start while the first still runs.
        answer.chunkSize = 8;
        answer.chunkPauseMs = term == "first" ? 50 : 100;
        return answer;
    });
    show(albumSearch);
    QList<QStringList> landed;
    QObject::connect(&albumSearch, &AlbumSearchController::searchFinished,
                     [&] { landed << albumSearch.albumTitle(); });
    albumSearch.searchWithTerm("first");
    albumSearch.searchWithTerm("second");
    ASSERT_TRUE(waitUntil([&] { return !landed.isEmpty(); }, 15000));
    // Only the second search reports; the given-up first one adds nothing to landed.
    EXPECT_EQ(landed, QList<QStringList>{QStringList{"second"}});
}

TEST_F(AlbumSearchControllerTest, ABlankSearchGivesUpTheRunningOneAndForgetsItsTerm)
{
    // The answer trickles in over about half a second; a marker served after it, slower still,
    // tells the test when that answer would have landed had it not been given up.
    server.http().route("/app/zEziroz.php", [](const FakeRequest &) {
        FakeResponse answer = catalogueAnswer({QJsonObject{{"albumName", "Old"}, {"albumId", "1"}}});
        answer.chunkSize = 8;
        answer.chunkPauseMs = 50;
        return answer;
    });
    // 80 bytes in 8-byte chunks, 100 ms apart, make ten chunks over about a second, longer than
    // the given-up answer takes.
    FakeResponse marker = FakeResponse::text(QByteArray(80, 'x'));
    marker.chunkSize = 8;
    marker.chunkPauseMs = 100;
    server.http().route("/marker", marker);
    show(albumSearch);
    int finished = 0;
    QObject::connect(&albumSearch, &AlbumSearchController::searchFinished, [&] { ++finished; });

    QLineEdit *field = albumSearch.searchBar()->textField();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    field->setText("Old term");
    QCoreApplication::sendEvent(field, &enter);
    ASSERT_TRUE(waitUntil([&] { return !sentTerms().isEmpty(); }));
    ASSERT_TRUE(albumSearch.isSearching());

    // A field holding only spaces counts as blank. It stops the running search at once and sends
    // no request of its own.
    field->setText("  ");
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_FALSE(albumSearch.isSearching());
    EXPECT_FALSE(albumSearch.activityView()->isActivityImageShown());

    net::HttpClient client(services.settings());
    bool markerServed = false;
    // Either callback marks the marker as served, so the wait ends even if fetching it fails.
    client.get(server.http().url("/marker"), nullptr, [&](const net::Response &) { markerServed = true; },
               [&](const net::Error &) { markerServed = true; });
    ASSERT_TRUE(waitUntil([&] { return markerServed; }, 10000));
    EXPECT_EQ(albumSearch.table()->numberOfRowsInSection(0), 0) << "the given-up answer refilled the list";
    EXPECT_EQ(finished, 0);
    // Only the first term was ever sent, confirming the blank search made no request.
    EXPECT_EQ(sentTerms(), QStringList{"Old term"});

    // Coming back shows the blank field the user left, not the term given up.
    field->clear();
    navigation->pushViewController(std::make_unique<ui::ViewController>(), false);
    navigation->popViewController(false);
    EXPECT_EQ(albumSearch.searchBar()->text(), QString());
}

TEST_F(AlbumSearchControllerTest, EmptyAnswersAreAskedAgainAFewTimesThenTheSearchEnds)
{
    // Two empty answers stay within the bound, so the third request brings three rows. A hundred
    // exceed it, so the search ends after maximumEmptyRepeats + 1 requests with no rows.
    for (const int emptyAnswers : {2, 100}) {
        SCOPED_TRACE(emptyAnswers);
        server.http().clearRequests();
        server.setEmptyAnswers(emptyAnswers);
        show(albumSearch);
        searchFor("Bookends");
        const bool gaveUp = emptyAnswers > CatalogueAPI::maximumEmptyRepeats;
        EXPECT_EQ(sentTerms().size(), gaveUp ? CatalogueAPI::maximumEmptyRepeats + 1 : emptyAnswers + 1);
        EXPECT_EQ(albumSearch.table()->numberOfRowsInSection(0), gaveUp ? 0 : 3);
        EXPECT_FALSE(albumSearch.activityView()->isActivityImageShown());
    }
}

TEST_F(AlbumSearchControllerTest, AFailedSearchSaysSoAndStopsTheActivityBar)
{
    // A wrong content type fails the search. The alert must show its title, a non-empty message
    // and a single Ok button, and leave the table empty.
    server.setVariant(FakeCatalogueServer::Endpoint::AlbumSearch, FakeCatalogueServer::Variant::WrongContentType);
    show(albumSearch);
    searchFor("Bookends");
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Could not find 'Top Albums'");
    EXPECT_FALSE(alert->message.isEmpty());
    EXPECT_EQ(alert->buttonTitles, QStringList{"Ok"});
    EXPECT_EQ(albumSearch.table()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(albumSearch.activityView()->isActivityImageShown());
}

// The whole lookup: the tag editor opens the album search, the search an album, the album page
// hands a track back, and the editor is on top again with the track's tags in its rows.
TEST_F(AlbumSearchControllerTest, TheTagEditorsLookupEndsBackInTheEditorWithTheTrack)
{
    // The editor gets its lookup screen from services, here a real AlbumSearchController built
    // with the same services.
    services.albumLookup = [this] { return std::make_unique<AlbumSearchController>(services); };
    TagEditsViewController editor(services);
    show(editor);
    editor.setTagsBySearch();
    auto *lookup = qobject_cast<AlbumSearchController *>(top());
    ASSERT_TRUE(lookup);
    // isSettingTags is on while the lookup runs and must be off again once the track has been
    // handed back.
    EXPECT_TRUE(services.settings().value(settingsKeys::isSettingTags));

    bool found = false;
    QObject::connect(lookup, &AlbumSearchController::searchFinished, [&] { found = true; });
    lookup->searchWithTerm("Bookends");
    ASSERT_TRUE(waitUntil([&] { return found; }));
    lookup->didSelectRow(*lookup->table(), ui::IndexPath::forRow(0, 0));
    auto *page = qobject_cast<AlbumViewController *>(top());
    ASSERT_TRUE(page);
    // The album has three tracks. Row 1 is the second, which is why the Track tag reads 2.
    ASSERT_TRUE(waitUntil([&] { return page->trackName().size() == 3; }));
    page->didSelectRow(*page->tableView(), ui::IndexPath::forRow(1, 0));

    ASSERT_TRUE(waitUntil([&] { return top() == &editor; }));
    EXPECT_EQ(editor.currentValue(TagField::Title), "America");
    EXPECT_EQ(editor.currentValue(TagField::Artist), "Simon & Garfunkel");
    EXPECT_EQ(editor.currentValue(TagField::Album), "Bookends");
    EXPECT_EQ(editor.currentValue(TagField::Track), "2");
    EXPECT_EQ(editor.currentValue(TagField::Year), "1968");
    EXPECT_EQ(editor.currentValue(TagField::Genre), "Folk");
    EXPECT_FALSE(services.settings().value(settingsKeys::isSettingTags));
}
