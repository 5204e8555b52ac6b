/*
 * Checks the text DurationText makes from a number of seconds in three ways: a table of text
 * inputs run through fromSecondsText as one parameterized test, doubles run through fromSeconds,
 * and the log line that each conversion writes. Minutes are unpadded and seconds take two digits.
 * From one hour on, hours are padded to two digits and minutes stay unpadded.
 */
#include "library/DurationText.h"

#include "foundation/Log.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct DurationCase {
    QString seconds;
    QString text;
};

class DurationFromText : public ::testing::TestWithParam<DurationCase> {};

} // namespace

// Each expected text comes from whole seconds only. 3725 is 1 hour, 2 minutes and 5 seconds, so it
// gives "01:2:05", and 360061 is 100 hours and 61 seconds, so it gives "100:1:01". Fractions are
// dropped, so 599.999 gives "9:59". The input is streamed so that a failure names its row.
TEST_P(DurationFromText, minutesUnpaddedSecondsTwoDigitsHoursFromOneHour)
{
    EXPECT_EQ(DurationText::fromSecondsText(GetParam().seconds), GetParam().text) << GetParam().seconds.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DurationFromText,
    ::testing::Values(DurationCase{"0", "0:00"}, DurationCase{"0.900000", "0:00"}, DurationCase{"9.700000", "0:09"},
                      DurationCase{"10", "0:10"}, DurationCase{"185.000000", "3:05"}, DurationCase{"599.999", "9:59"},
                      DurationCase{"3599", "59:59"}, DurationCase{"3600", "01:0:00"}, DurationCase{"3725", "01:2:05"},
                      DurationCase{"35999", "09:59:59"}, DurationCase{"36000", "10:0:00"},
                      DurationCase{"360061", "100:1:01"},
                      // only the leading whole number counts; what is no number counts as 0
                      DurationCase{"  42 seconds", "0:42"}, DurationCase{"+61", "1:01"}, DurationCase{"nan", "0:00"},
                      DurationCase{"inf", "0:00"}, DurationCase{"", "0:00"}, DurationCase{"abc", "0:00"}),
    [](const ::testing::TestParamInfo<DurationCase> &param) {
        // gtest test names accept only ASCII letters, digits and underscores, so every other
        // character becomes '_' and the index keeps names unique. For example, row 1, "0.900000",
        // is named case1_0_900000, and the empty row 16 is named case16_.
        std::string name = "case" + std::to_string(param.index) + "_";
        for (const QChar c : param.param.seconds)
            name += c.isLetterOrNumber() && c.unicode() < 128 ? static_cast<char>(c.unicode()) : '_';
        return name;
    });

TEST(DurationText, measuredLengthsGoThroughSinglePrecisionText)
{
    // These doubles are narrowed to single precision before the text is made, so they agree with
    // the table: 3725.4 gives "01:2:05", just as 3725 does.
    EXPECT_EQ(DurationText::fromSeconds(0.9), "0:00");
    EXPECT_EQ(DurationText::fromSeconds(9.7), "0:09");
    EXPECT_EQ(DurationText::fromSeconds(185.0), "3:05");
    EXPECT_EQ(DurationText::fromSeconds(3725.4), "01:2:05");
    // 59.9999999 narrows to exactly 60 in single precision
    EXPECT_EQ(DurationText::fromSeconds(59.9999999), "1:00");
    EXPECT_EQ(DurationText::fromSeconds(std::numeric_limits<double>::quiet_NaN()), "0:00");
    EXPECT_EQ(DurationText::fromSeconds(1e300), "0:00") << "beyond single precision: infinity, no number";
}

TEST(DurationText, logsEachConversion)
{
    QStringList lines;
    // setSink answers the sink it replaced. Putting that sink back before the check keeps later
    // log output out of this list, and keeps the lambda, which refers to a local, from outliving
    // it.
    const auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
    DurationText::fromSecondsText("185");
    DurationText::fromSecondsText("3725");
    foundation::Log::setSink(previous);
    EXPECT_EQ(lines, (QStringList{"Result of Time Conversion: 3:05", "Result of Time Conversion: 01:2:05"}));
}
