/*
 * Tests that KeyedArchive turns colours and lists of colours into bytes and back. It also tests
 * that malformed or mismatched archives give no colour rather than a wrong one.
 */
#include "foundation/KeyedArchive.h"

#include <gtest/gtest.h>

using foundation::KeyedArchive;

TEST(KeyedArchiveTest, ColoursRoundTrip)
{
    const QColor color = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f);
    const auto back = KeyedArchive::unarchiveColor(KeyedArchive::archiveColor(color));
    ASSERT_TRUE(back.has_value());
    // Colours are compared through rgba(), so the round trip is checked to 8 bits per channel.
    EXPECT_EQ(back->rgba(), color.rgba());

    // The repeated white checks that a list keeps its order and its duplicates.
    const QList<QColor> seven{Qt::red, Qt::green, Qt::blue, Qt::white, Qt::white, Qt::black, Qt::gray};
    const QList<QColor> list = KeyedArchive::unarchiveColors(KeyedArchive::archiveColors(seven));
    ASSERT_EQ(list.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list[i].rgba(), seven[i].rgba());
}

TEST(KeyedArchiveTest, GarbageGivesNoColour)
{
    // In order: empty data, non-JSON, a root of two numbers, alpha 7, a string channel, a foreign
    // format, and an archived list.
    const QByteArray cases[] = {
        {},
        "garbage",
        R"({"format":"melodrift.archive","kind":"color","root":[1,2]})",
        R"({"format":"melodrift.archive","kind":"color","root":[0.1,0.2,0.3,7]})",
        R"({"format":"melodrift.archive","kind":"color","root":["a",0,0,1]})",
        R"({"format":"other","kind":"color","root":[0,0,0,1]})",
        KeyedArchive::archiveColors({Qt::red}), // a list is not one colour
    };
    for (const QByteArray &data : cases)
        EXPECT_FALSE(KeyedArchive::unarchiveColor(data).has_value()) << data.constData();
    // The other way round, a single colour's archive is not read as a list, and neither is broken
    // JSON.
    EXPECT_TRUE(KeyedArchive::unarchiveColors(KeyedArchive::archiveColor(Qt::red)).isEmpty());
    EXPECT_TRUE(KeyedArchive::unarchiveColors("[[").isEmpty());
}
