#include "graphics/DarkColor.h"

#include <gtest/gtest.h>

namespace {

struct DarkCase {
    QColor color;
    bool dark;
};

class DarkColorTable : public ::testing::TestWithParam<DarkCase> {};

} // namespace

TEST_P(DarkColorTable, luminanceBelowOneHalf)
{
    EXPECT_EQ(graphics::isDarkColor(GetParam().color), GetParam().dark) << GetParam().color.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Colors, DarkColorTable,
    ::testing::Values(DarkCase{Qt::black, true}, DarkCase{Qt::white, false},
                      DarkCase{QColor(255, 0, 0), true},   // 0.2126
                      DarkCase{QColor(0, 255, 0), false},  // 0.7152
                      DarkCase{QColor(0, 0, 255), true},   // 0.0722
                      DarkCase{QColor(255, 0, 255), true}, // 0.2848
                      DarkCase{QColor(255, 255, 0), false},
                      DarkCase{QColor(127, 127, 127), true},  // 0.498: just below the line
                      DarkCase{QColor(128, 128, 128), false}, // 0.502: just above it
                      DarkCase{QColor::fromHsvF(0.6, 1.0, 1.0), true}, // other specs are measured in RGB
                      DarkCase{QColor(0, 255, 0, 0), false}), // alpha does not count
    [](const ::testing::TestParamInfo<DarkCase> &param) {
        const QColor &c = param.param.color;
        return "rgba_" + std::to_string(c.red()) + "_" + std::to_string(c.green()) + "_" + std::to_string(c.blue()) + "_"
            + std::to_string(c.alpha());
    });

TEST(ContrastRatio, RunsFromOneForTheSameColourToTwentyOneForBlackOnWhite)
{
    EXPECT_DOUBLE_EQ(graphics::contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(graphics::contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(graphics::contrastRatio(QColor(68, 68, 68), QColor(68, 68, 68)), 1.0);
    // Linearised channels: mid grey is far darker than half of white.
    EXPECT_NEAR(graphics::contrastRatio(Qt::white, QColor(128, 128, 128)), 3.95, 0.01);
}

TEST(ReadableTextColor, KeepsWhatReadsAndOtherwiseTakesWhiteOrBlack)
{
    struct Case {
        QColor wanted;
        QColor background;
        QColor expected;
    };
    const Case cases[] = {
        {QColor(68, 68, 68), QColor(247, 247, 247), QColor(68, 68, 68)}, // grey title on a light bar
        {QColor(68, 68, 68), QColor(51, 51, 51), Qt::white},             // the same on a dark skin's bar
        {QColor(255, 149, 0), QColor(20, 20, 20), QColor(255, 149, 0)},  // an orange tint on black reads
        {QColor(255, 149, 0), QColor(255, 255, 255), Qt::black},         // the same on white does not
        {Qt::white, QColor(250, 240, 160), Qt::black},
        {QColor(), QColor(30, 30, 90), Qt::white}, // nothing asked for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wanted.name().toStdString() + " on " + c.background.name().toStdString());
        const QColor shown = graphics::readableTextColor(c.wanted, c.background);
        EXPECT_EQ(shown, c.expected);
        EXPECT_GE(graphics::contrastRatio(shown, c.background), 3.0);
    }
}
