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
