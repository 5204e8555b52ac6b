/*
 * Tests for the horizontal album strips: the plain strip and its rounded variant turn a list of
 * items into cover buttons, plus two labels per item on the plain one, inside a scrollable content
 * view whose geometry comes from the strip's height. Each test builds a strip with makeStrip,
 * fills it with populateStripWithItems and reads the result back through itemButtons, items,
 * contentSize and the labels. Clicks and the Enter key reach a Receiver through each item's target
 * and action, and covers are fetched through the image loader the strip was given.
 */
#include "catalogue/AlbumStripView.h"
#include "catalogue/RoundedAlbumStripView.h"

#include "net/ImageLoader.h"
#include "support/OwnImageLoader.h"
#include "support/FakeHttpServer.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <QImage>
#include <QKeyEvent>
#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// Records what the strip sends it.
class Receiver : public QObject {
public:
    // Album ids in the order the strip delivered them; tests compare the whole list, so a missing
    // or repeated delivery shows up.
    QVariantList received;
    void albumView(const QVariant &albumID) { received.append(albumID); }
};

// Builds count items whose title, artist and id all carry the index i (for example "Album 1",
// "Artist 1", "id-1"), so a test can tell from the text which item a button or label came from.
AlbumStrip::Items itemsFor(Receiver *receiver, int count)
{
    AlbumStrip::Items items;
    for (int i = 0; i < count; ++i) {
        auto item = AlbumStripItem::item();
        item->title = QStringLiteral("Album %1").arg(i);
        item->artist = QStringLiteral("Artist %1").arg(i);
        // The id is the value the action hands back to the receiver's albumView, so a click on
        // item i records "id-i".
        item->setTarget(receiver, &Receiver::albumView, QStringLiteral("id-%1").arg(i));
        items.append(item);
    }
    return items;
}

// Only direct children of the content view count, so labels nested deeper inside the buttons are
// not picked up.
QList<ui::Label *> labelsOf(const AlbumStrip &strip)
{
    return strip.contentView()->findChildren<ui::Label *>(Qt::FindDirectChildrenOnly);
}

// The width is always 320 and only the height varies; the height is what the layout below is
// derived from.
std::unique_ptr<AlbumStrip> makeStrip(net::ImageLoader &loader, bool rounded, int height)
{
    std::unique_ptr<AlbumStrip> strip;
    if (rounded)
        strip = std::make_unique<RoundedAlbumStripView>(loader);
    else
        strip = std::make_unique<AlbumStripView>(loader);
    strip->setGeometry(0, 0, 320, height);
    return strip;
}

QByteArray pngOf(const QColor &color)
{
    using testsupport::Mp3Fixture;
    // A small solid-colour image encoded as PNG, used as a cover body the image loader can decode.
    return Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(8, color), .coverFormat = "PNG"});
}

} // namespace

// The table encodes the layout rules. For the plain strip the item size is height minus 20, the
// button is that size minus 10 on each side and the advance is the size plus 10: 125 gives 105, 95
// by 95 and 115. For the rounded strip the button is size plus 35 wide and size minus 35 high and
// the advance is the button width plus 5: 127 gives 107, 142 by 72 and 147.
TEST(AlbumStripTest, ItemsAreLaidOutByTheStripHeight)
{
    const struct {
        bool rounded;
        int height;
        int size;      // W
        QSize button;
        int advance;
    } cases[] = {
        {false, 125, 105, {95, 95}, 115},
        {false, 175, 155, {145, 145}, 165},
        {true, 127, 107, {142, 72}, 147},
        {true, 154, 134, {169, 99}, 174},
    };
    Receiver receiver;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rounded ? "rounded " : "album ") << c.height);
        testsupport::OwnImageLoader images;
        auto strip = makeStrip(images.loader, c.rounded, c.height);
        strip->populateStripWithItems(itemsFor(&receiver, 3));
        EXPECT_EQ(strip->itemSize(), c.size);
        const QList<ui::Button *> buttons = strip->itemButtons();
        ASSERT_EQ(buttons.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Buttons start 10 points in from the left and top, and each one's "tag" property
            // holds its index in the item list.
            EXPECT_EQ(buttons[i]->geometry(), QRect(QPoint(10 + i * c.advance, 10), c.button));
            EXPECT_EQ(buttons[i]->property("tag").toInt(), i);
        }
        // The content is 10 points of margin plus one advance per item, so three plain items at
        // height 125 make it 10 + 345 = 355 wide.
        EXPECT_EQ(strip->contentSize(), QSize(10 + 3 * c.advance, c.height));
        EXPECT_EQ(strip->leftLength(), 10 + 3 * c.advance);
        EXPECT_EQ(buttons[0]->cornerRadius(), c.rounded ? 10 : 0);
        EXPECT_EQ(buttons[0]->borderWidth(), c.rounded ? 0.1 : 1.0);

        const QList<ui::Label *> labels = labelsOf(*strip);
        if (c.rounded) {
            EXPECT_TRUE(labels.isEmpty());
            continue;
        }
        // Two labels per item, title then artist, so labels 2 and 3 belong to the second item. The
        // title sits 13 high right under the cover; the artist fills what is left below it, which
        // at height 125 is 125 - 105 - 10 = 10.
        ASSERT_EQ(labels.size(), 6);
        EXPECT_EQ(labels[2]->geometry(), QRect(10 + c.advance, c.size, c.size, 13));
        EXPECT_EQ(labels[2]->text(), "Album 1");
        EXPECT_EQ(labels[3]->geometry(), QRect(10 + c.advance, c.size + 10, c.size, c.height - c.size - 10));
        EXPECT_EQ(labels[3]->text(), "Artist 1");
    }
}

TEST(AlbumStripTest, AnEmptyListOrAFillWithFewerItemsLeavesNothingOfTheFirstFill)
{
    Receiver receiver;
    for (const bool rounded : {false, true}) {
        SCOPED_TRACE(rounded ? "rounded" : "album");
        testsupport::OwnImageLoader images;
        auto strip = makeStrip(images.loader, rounded, 125);
        // A view placed in the content view by someone other than the strip; the checks at the end
        // show that refilling removes only the strip's own buttons and labels and leaves this one
        // in place.
        auto *separator = new ui::ImageView(strip->contentView());
        strip->populateStripWithItems(itemsFor(&receiver, 4));
        // A second, shorter fill: none of the four earlier buttons or labels may remain, not even
        // outside itemButtons.
        strip->populateStripWithItems(itemsFor(&receiver, 1));
        EXPECT_EQ(strip->itemButtons().size(), 1);
        EXPECT_EQ(strip->contentView()->findChildren<ui::Button *>().size(), 1);
        EXPECT_EQ(labelsOf(*strip).size(), rounded ? 0 : 2);
        EXPECT_EQ(strip->items().size(), 1);

        strip->populateStripWithItems({});
        // An empty strip is no stop for Tab.
        EXPECT_EQ(strip->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(strip->contentView()->findChildren<ui::Button *>().isEmpty());
        EXPECT_TRUE(labelsOf(*strip).isEmpty());
        EXPECT_TRUE(strip->items().isEmpty());
        // With no items the content width is just the 10-point leading margin.
        EXPECT_EQ(strip->contentSize().width(), 10);
        EXPECT_EQ(separator->parentWidget(), strip->contentView());
    }
}

// Only items of exactly the base item type are accepted: a subclass or a null entry makes the
// check fail, while an empty list passes.
TEST(AlbumStripTest, OnlyPlainItemsAreAccepted)
{
    struct SpecialItem : AlbumStripItem {};
    Receiver receiver;
    AlbumStrip::Items withSubclass = itemsFor(&receiver, 2);
    withSubclass.append(std::make_shared<SpecialItem>());
    AlbumStrip::Items withNull = itemsFor(&receiver, 1);
    withNull.append(nullptr);

    EXPECT_TRUE(AlbumStrip::arrayContainsItemObjects({}));
    EXPECT_TRUE(AlbumStrip::arrayContainsItemObjects(itemsFor(&receiver, 2)));
    EXPECT_FALSE(AlbumStrip::arrayContainsItemObjects(withSubclass));
    EXPECT_FALSE(AlbumStrip::arrayContainsItemObjects(withNull));

    testsupport::OwnImageLoader images;
    auto strip = makeStrip(images.loader, false, 125);
    strip->populateStripWithItems(itemsFor(&receiver, 2));
    // The refused fill throws std::invalid_argument and still empties the strip, so the two items
    // of the earlier fill are gone as well.
    EXPECT_THROW(strip->populateStripWithItems(withSubclass), std::invalid_argument);
    EXPECT_TRUE(strip->itemButtons().isEmpty());
    EXPECT_TRUE(strip->items().isEmpty());
}

TEST(AlbumStripTest, AClickSendsTheItemsActionOnlyWhenItHasATargetAndAnAction)
{
    auto receiver = std::make_unique<Receiver>();
    AlbumStrip::Items items = itemsFor(receiver.get(), 4);
    // Item 1 loses its action and item 2 its target, so clicking all four buttons must deliver
    // only ids 0 and 3.
    items[1]->action = nullptr;
    items[2]->target = nullptr;
    testsupport::OwnImageLoader images;
    auto strip = makeStrip(images.loader, false, 125);
    strip->populateStripWithItems(items);
    for (ui::Button *button : strip->itemButtons())
        button->click();
    EXPECT_EQ(receiver->received, QVariantList({"id-0", "id-3"}));

    // A target that has gone is no target: its action is not sent.
    QVariantList sentToGone;
    // The lambda would record the id if it were ever called; the receiver is destroyed right
    // after, so the target no longer exists when the click comes.
    items[0]->setTarget(receiver.get(), [&sentToGone](QObject *, const QVariant &id) { sentToGone.append(id); },
                        QStringLiteral("id-0"));
    receiver.reset();
    strip->itemButtons().constFirst()->click();
    EXPECT_TRUE(sentToGone.isEmpty());
    // sendAction reports false when nothing was sent.
    EXPECT_FALSE(items[0]->sendAction());
}

TEST(AlbumStripTest, TheArrowKeysMoveAlongTheCoversAndEnterOpensOne)
{
    Receiver receiver;
    testsupport::OwnImageLoader images;
    auto strip = makeStrip(images.loader, false, 125);
    strip->populateStripWithItems(itemsFor(&receiver, 5));
    strip->show();
    strip->activateWindow();
    const QList<ui::Button *> buttons = strip->itemButtons();
    // The strip itself takes keyboard focus and its buttons do not, so Tab stops once on the strip
    // and the arrow keys move the focused cover inside it.
    EXPECT_EQ(strip->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(buttons[1]->focusPolicy(), Qt::NoFocus);

    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(strip.get(), &press);
    }
    // Starting at the first cover, three steps right and one step left end on index 2.
    EXPECT_EQ(strip->focusedItemIndex(), 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(strip.get(), &enter);
    EXPECT_EQ(receiver.received, QVariantList({"id-2"}));
    // The third cover ends beyond the 320 points shown: the strip scrolled to it.
    EXPECT_TRUE(waitUntil([&] { return strip->contentOffset().x() > 0; }));
}

// Item 0 points to an address that answers 404, item 1 to a real PNG, and item 2 has no address
// but its own default background. The placeholder and image names show which picture each button
// holds.
TEST(AlbumStripTest, CoversReplaceThePlaceholderAndAFailedOneKeepsIt)
{
    FakeHttpServer images;
    images.route("/cover.png", FakeResponse::text(pngOf(Qt::red), "image/png"));
    images.route("/missing.png", FakeResponse::text("gone", "text/plain", 404));

    Receiver receiver;
    AlbumStrip::Items items = itemsFor(&receiver, 3);
    items[0]->imageURL = images.url("/missing.png?strip");
    items[1]->imageURL = images.url("/cover.png?strip");
    items[2]->defaultBackgroundImage = ui::Image(QImage(4, 4, QImage::Format_ARGB32), "shown-without-cover");
    testsupport::OwnImageLoader covers;
    auto strip = makeStrip(covers.loader, false, 125);
    strip->populateStripWithItems(items);
    const QList<ui::Button *> buttons = strip->itemButtons();
    EXPECT_EQ(buttons[0]->backgroundImage(ui::ControlState::Normal).name(), "album-placeholder");
    EXPECT_EQ(buttons[2]->backgroundImage(ui::ControlState::Normal).name(), "shown-without-cover");

    // A loaded cover replaces the named placeholder with an unnamed image, so an empty name is the
    // sign that the load finished.
    ASSERT_TRUE(waitUntil([&] { return buttons[1]->backgroundImage(ui::ControlState::Normal).name().isEmpty(); }));
    EXPECT_EQ(buttons[1]->backgroundImage(ui::ControlState::Normal).image().pixelColor(0, 0), QColor(Qt::red));
    // Loads of one address share one transfer: once this one has failed, the strip's has too.
    bool failed = false;
    QObject target;
    // The same address, including its query, as item 0, so this load joins the strip's transfer;
    // its failure callback is how the test knows that transfer has ended.
    covers.loader.load(images.url("/missing.png?strip"), &target, [](const QImage &) {},
                       [&](const net::Error &) { failed = true; });
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    // After the failure the first button still shows the placeholder.
    EXPECT_EQ(buttons[0]->backgroundImage(ui::ControlState::Normal).name(), "album-placeholder");
}

TEST(AlbumStripTest, AStripWiderThanItsCoversHasNothingToScroll)
{
    Receiver receiver;
    testsupport::OwnImageLoader images;
    auto strip = makeStrip(images.loader, false, 125);
    strip->show();
    strip->populateStripWithItems(itemsFor(&receiver, 5));
    // Five covers need 10 + 5 * 115 = 585 points, so inside 320 the scroll range is 585 - 320 =
    // 265.
    EXPECT_EQ(strip->horizontalScrollBar()->maximum(), 10 + 5 * 115 - 320);
    strip->resize(1100, 125);
    EXPECT_EQ(strip->horizontalScrollBar()->maximum(), 0);
    // With nothing to scroll, no horizontal scroll bar belonging to the strip may still be
    // visible.
    for (const QScrollBar *bar : strip->findChildren<QScrollBar *>())
        EXPECT_FALSE(bar->isVisible() && bar->maximum() == 0 && bar->orientation() == Qt::Horizontal && bar->parentWidget() == strip.get());
}
