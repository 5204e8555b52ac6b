/*
 * Checks the navigation bar's drawing and item handling. Most tests build a bar with
 * NavigationItems and render it at 320 points wide. They then look for colours in pixel areas, or
 * read the widgets the bar made for its items. The cases cover bar style, tint and translucency,
 * title colour and font, and shared appearance defaults. Items are pushed and popped in the tests,
 * and ownership of custom and title views is checked. Every test resets the shared appearance
 * afterwards.
 */
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

using ui::BarStyle;
using ui::NavigationBar;
using ui::NavigationItem;

namespace {

class NavigationBarTest : public ::testing::Test {
protected:
    // appearance() holds shared defaults that later bars pick up, so each test clears it to keep
    // its changes from reaching the next test.
    void TearDown() override { NavigationBar::appearance() = {}; }
};

QImage render(NavigationBar &bar)
{
    // A fixed width of 320 keeps titleArea and the item positions the tests expect in the same
    // place.
    bar.resize(320, NavigationBar::standardHeight);
    // Converting to RGB32 gives opaque pixels, so pixelColor compares as plain RGB.
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int distance(const QColor &a, const QColor &b)
{
    // Sums the per-channel differences and ignores alpha; for example, grey (68, 68, 68) and white
    // are 3 * 187 = 561 apart.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Whether some pixel of the area is (nearly) the colour: how a drawn title is found.
bool areaHasColor(const QImage &image, const QRect &area, const QColor &color)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A match needs a summed difference under 40, which leaves room for antialiased edges
            // of the glyphs.
            if (distance(image.pixelColor(x, y), color) < 40)
                return true;
        }
    }
    return false;
}

// The area's centre is 110 + 100 / 2 = 160, the middle of a 320-point bar, which is where the
// title is drawn.
const QRect titleArea(110, 10, 100, 24);

} // namespace

TEST_F(NavigationBarTest, DrawsItsStyleTintAndTitleColour)
{
    struct Case {
        const char *name;
        BarStyle style;
        bool translucent;
        QColor barTint;
        QColor titleColor;
        QColor expectedTitle;
        bool expectDark;
    };
    // expectDark says whether the sampled background's lightness is below 80; the titles show that
    // a requested title colour gives way to white or black when it would not stand out on the
    // drawn bar.
    const Case cases[] = {
        {"default opaque", BarStyle::Default, false, {}, {}, Qt::black, false},
        {"black opaque", BarStyle::Black, false, {}, {}, Qt::white, true},
        {"black translucent", BarStyle::Black, true, {}, {}, Qt::white, true},
        {"light tint keeps a grey title", BarStyle::Default, false, QColor(235, 235, 240), QColor(68, 68, 68), QColor(68, 68, 68), false},
        // A grey title meant for a light bar would vanish on a dark skin's bar or a red one.
        {"dark skin bar turns a grey title white", BarStyle::Default, false, QColor(51, 51, 51), QColor(68, 68, 68), Qt::white, true},
        {"red tint turns a grey title white", BarStyle::Default, false, QColor(200, 30, 30), QColor(68, 68, 68), Qt::white, false},
        {"black title on a black bar turns white", BarStyle::Black, false, {}, Qt::black, Qt::white, true},
        {"pale yellow tint turns a white title black", BarStyle::Default, false, QColor(250, 240, 160), Qt::white, Qt::black, false},
        {"black style on a white tint takes a black title", BarStyle::Black, false, Qt::white, {}, Qt::black, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NavigationBar bar;
        NavigationItem item;
        item.setTitle(QStringLiteral("Featured"));
        bar.setItems({&item});
        bar.setBarStyle(c.style);
        bar.setTranslucent(c.translucent);
        bar.setBarTintColor(c.barTint);
        ui::TextAttributes attributes;
        attributes.foregroundColor = c.titleColor;
        bar.setTitleTextAttributes(attributes);

        const QImage image = render(bar);
        // The pixel at (4, 4) is away from the title and items, so it shows the bare bar colour.
        const QColor background = image.pixelColor(4, 4);
        EXPECT_EQ(background, bar.drawnBarColor());
        // Only an opaque bar draws its tint exactly; translucency alters the drawn colour.
        if (c.barTint.isValid() && !c.translucent) {
            EXPECT_EQ(background, c.barTint);
        }
        EXPECT_EQ(background.lightness() < 80, c.expectDark);
        EXPECT_EQ(bar.titleColor(), c.expectedTitle);
        EXPECT_TRUE(areaHasColor(image, titleArea, c.expectedTitle));
    }
}

TEST_F(NavigationBarTest, TranslucencyLightensTheBarSlightly)
{
    NavigationBar opaque;
    opaque.setBarStyle(BarStyle::Black);
    opaque.setTranslucent(false);
    NavigationBar translucent;
    translucent.setBarStyle(BarStyle::Black);
    translucent.setTranslucent(true);
    const QColor solid = render(opaque).pixelColor(4, 4);
    const QColor light = render(translucent).pixelColor(4, 4);
    // Translucency lightens a black bar, but it must stay under the dark threshold of 80.
    EXPECT_GT(light.lightness(), solid.lightness());
    EXPECT_LT(light.lightness(), 80);
}

TEST_F(NavigationBarTest, TitleFontComesFromTheAttributes)
{
    NavigationBar bar;
    // With no attributes set, the title font is bold and 17 points.
    EXPECT_TRUE(bar.titleFont().bold());
    EXPECT_EQ(ui::Font::size(bar.titleFont()), 17);
    ui::TextAttributes attributes;
    attributes.font = ui::Font::named(QStringLiteral("HelveticaNeue"), 14);
    bar.setTitleTextAttributes(attributes);
    // The name "HelveticaNeue" resolves to the family "Helvetica Neue".
    EXPECT_EQ(bar.titleFont().family(), QStringLiteral("Helvetica Neue"));
    EXPECT_EQ(ui::Font::size(bar.titleFont()), 14);
}

TEST_F(NavigationBarTest, AppearanceDefaultsReachOnlyBarsCreatedLater)
{
    // This bar is made before the defaults change, so it must keep the plain defaults.
    NavigationBar before;
    NavigationBar::appearance().barTintColor = QColor(10, 120, 60);
    NavigationBar::appearance().titleTextAttributes.foregroundColor = QColor(68, 68, 68);
    NavigationBar::appearance().barStyle = BarStyle::Black;
    NavigationBar after;

    EXPECT_FALSE(before.barTintColor().isValid());
    EXPECT_EQ(before.barStyle(), BarStyle::Default);
    EXPECT_EQ(before.titleColor(), QColor(Qt::black));
    EXPECT_EQ(after.barTintColor(), QColor(10, 120, 60));
    EXPECT_EQ(after.barStyle(), BarStyle::Black);
    EXPECT_EQ(after.titleTextAttributes().foregroundColor, QColor(68, 68, 68));

    after.setTranslucent(false);
    // The tint reaches the drawn bar only once the bar is opaque.
    EXPECT_EQ(render(after).pixelColor(4, 4), QColor(10, 120, 60));
    EXPECT_NE(render(before).pixelColor(4, 4), QColor(10, 120, 60));
}

TEST_F(NavigationBarTest, DrawsTextItemsInItsTint)
{
    NavigationBar bar;
    bar.setBarTintColor(Qt::black);
    bar.setTranslucent(false);
    bar.setTintColor(QColor(255, 200, 0));
    NavigationItem item;
    // A system Done item is drawn as text, which takes the bar's tint colour.
    item.setRightBarButtonItem(new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, &item));
    bar.setItems({&item});
    const QImage image = render(bar);
    ASSERT_NE(bar.rightItemWidget(), nullptr);
    const QRect right = bar.rightItemWidget()->geometry();
    // The right item sits at the bar's right end, past 240 of its 320 points.
    EXPECT_GT(right.left(), 240);
    EXPECT_TRUE(areaHasColor(image, right, QColor(255, 200, 0)));
    // Nothing on the left 100 points may carry the tint, because only the right item is tinted.
    EXPECT_FALSE(areaHasColor(image, QRect(0, 0, 100, 40), QColor(255, 200, 0)));
}

// A tint chosen for light bars would leave the back button unreadable on a dark one.
TEST_F(NavigationBarTest, ADarkTintOnADarkBarDrawsTheBackButtonLight)
{
    NavigationBar bar;
    bar.setTranslucent(false);
    // A grey tint set for light bars: on the dark (51, 51, 51) bar the back button must draw white
    // instead.
    bar.setTintColor(QColor(68, 68, 68));
    NavigationItem below;
    below.setTitle(QStringLiteral("Albums"));
    NavigationItem top;
    top.setTitle(QStringLiteral("Songs"));
    bar.setItems({&below, &top});
    bar.setBarTintColor(QColor(51, 51, 51));
    const QImage image = render(bar);
    ASSERT_NE(bar.leftItemWidget(), nullptr);
    const QRect back = bar.leftItemWidget()->geometry();
    EXPECT_TRUE(areaHasColor(image, back, Qt::white));

    // On a light bar the same tint stays readable, so it is drawn as set.
    bar.setBarTintColor(QColor(240, 240, 240));
    EXPECT_TRUE(areaHasColor(render(bar), back, QColor(68, 68, 68)));
}

// The bar's own drawn button serves one item after another: each is as wide as what it shows now,
// whatever the item before it showed (a glyph, a short title), and its title is never cut.
TEST_F(NavigationBarTest, ADrawnItemIsAsWideAsItsTitleWhateverCameBefore)
{
    NavigationBar bar;
    bar.resize(320, NavigationBar::standardHeight);
    NavigationItem first;
    first.setRightBarButtonItem(new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Action, &first));
    NavigationItem second;
    second.setRightBarButtonItem(new ui::BarButtonItem(QStringLiteral("Send"), ui::BarButtonItem::Style::Done, &second));
    NavigationItem third;
    third.setRightBarButtonItem(new ui::BarButtonItem(QStringLiteral("Go"), ui::BarButtonItem::Style::Plain, &third));

    bar.setItems({&first});
    ASSERT_NE(bar.rightItemWidget(), nullptr);
    // The width the drawn button takes for the Action glyph, to compare with after the pops.
    const int glyphWidth = bar.rightItemWidget()->width();
    for (NavigationItem *item : {&second, &third}) {
        bar.pushNavigationItem(item);
        const QWidget *right = bar.rightItemWidget();
        ASSERT_NE(right, nullptr);
        const bool bold = item == &second;
        const QString title = item->rightBarButtonItem()->title();
        // The Done style draws its title bold and Plain draws it regular, both at 17 points, so
        // the needed width differs per item.
        const qreal needed = QFontMetricsF(bold ? ui::Font::boldSystemFont(17) : ui::Font::systemFont(17)).horizontalAdvance(title);
        EXPECT_GE(right->width(), needed) << title.toStdString();
        EXPECT_LE(right->geometry().right(), bar.width()) << title.toStdString();
    }
    bar.popNavigationItem();
    bar.popNavigationItem();
    // Popping back to the first item must shrink the button to its glyph width again, whatever
    // titles it showed in between.
    EXPECT_EQ(bar.rightItemWidget()->width(), glyphWidth);
}

TEST_F(NavigationBarTest, ShowsCustomViewsAndHandsThemBack)
{
    auto item = std::make_unique<ui::BarButtonItem>(new ui::Button);
    // QPointer turns null once the view is deleted, which the last checks rely on.
    QPointer<QWidget> custom = item->customView();
    custom->resize(20, 20);
    {
        NavigationBar bar;
        NavigationItem navigationItem;
        navigationItem.setLeftBarButtonItem(item.get());
        bar.setItems({&navigationItem});
        EXPECT_EQ(bar.leftItemWidget(), custom.data());
        EXPECT_EQ(custom->parentWidget(), &bar);
        // 12 is (44 - 20) / 2, so the view is centred vertically after an 8-point left margin.
        EXPECT_EQ(custom->geometry(), QRect(8, 12, 20, 20));

        // Unsetting the item takes its view out of the bar.
        navigationItem.setLeftBarButtonItem(nullptr);
        EXPECT_EQ(custom->parentWidget(), nullptr);
        navigationItem.setLeftBarButtonItem(item.get());
        EXPECT_EQ(custom->parentWidget(), &bar);
    }
    ASSERT_FALSE(custom.isNull()) << "the bar going away leaves the item's view alone";
    EXPECT_EQ(custom->parentWidget(), nullptr);
    item.reset();
    EXPECT_TRUE(custom.isNull()) << "the item owns its custom view";
}

TEST_F(NavigationBarTest, CentresATitleViewInsteadOfTheTitle)
{
    NavigationBar bar;
    NavigationItem item;
    item.setTitle(QStringLiteral("hidden by the view"));
    auto *view = new QWidget;
    view->resize(160, 29);
    item.setTitleView(view);
    bar.setItems({&item});
    EXPECT_TRUE(bar.displayedTitle().isEmpty());
    EXPECT_EQ(view->parentWidget(), &bar);
    // 80 and 7 are (320 - 160) / 2 and (44 - 29) / 2 rounded down, so the view is centred in a 320
    // by 44 bar.
    EXPECT_EQ(view->geometry(), QRect(80, 7, 160, 29));

    QPointer<QWidget> previous = view;
    item.setTitleView(new QWidget);
    EXPECT_TRUE(previous.isNull()) << "a replaced title view goes";
}

TEST_F(NavigationBarTest, AStandaloneBarPopsItsItemOnBack)
{
    NavigationBar bar;
    NavigationItem first;
    first.setTitle(QStringLiteral("first"));
    NavigationItem second;
    bar.pushNavigationItem(&first);
    bar.pushNavigationItem(&second);
    EXPECT_EQ(bar.backItem(), &first);
    ASSERT_TRUE(bar.showsBackButton());
    EXPECT_EQ(bar.backButtonTitle(), QStringLiteral("first"));
    // Clicking the back button pops the top item, as a popNavigationItem call would.
    qobject_cast<QAbstractButton *>(bar.leftItemWidget())->click();
    EXPECT_EQ(bar.topItem(), &first);
    // The bar pops even its last item; once empty, it returns null.
    EXPECT_EQ(bar.popNavigationItem(), &first);
    EXPECT_EQ(bar.popNavigationItem(), nullptr);
}
