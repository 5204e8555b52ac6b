/*
 * Tests three static helpers of SkinParser: turning colour text into a QColor, reading a plist
 * document into a SkinDictionary, and following aliases within one dictionary. Each test is
 * table-driven, and SCOPED_TRACE names the row that fails.
 */
#include "services/SkinParser.h"

#include <QByteArray>

#include <gtest/gtest.h>

using services::SkinDictionary;
using services::SkinParser;

namespace {

// One row of the colour table; rgba holds the expected ARGB value built with qRgba and is read
// only when valid is true.
struct ColorCase {
    const char *text;
    bool valid;
    QRgb rgba;
};

TEST(SkinParserTest, ReadsColourTexts)
{
    // After every '#' is dropped, wherever it stands, only 3, 4, 6 or 8 hex digits are accepted.
    // With 4 or 8 digits alpha comes first, so "8F80" gives alpha 0x88 over FF, 88, 00, and
    // "00123456" is fully transparent. Other lengths, a leading space, an "0x" prefix, a sign and
    // non-hex letters are all refused.
    const ColorCase cases[] = {
        {"F80", true, qRgba(0xFF, 0x88, 0x00, 0xFF)},
        {"f80", true, qRgba(0xFF, 0x88, 0x00, 0xFF)},
        {"8F80", true, qRgba(0xFF, 0x88, 0x00, 0x88)},
        {"FF8800", true, qRgba(0xFF, 0x88, 0x00, 0xFF)},
        {"80ff8800", true, qRgba(0xFF, 0x88, 0x00, 0x80)},
        {"00123456", true, qRgba(0x12, 0x34, 0x56, 0x00)},
        {"#1a2B3c", true, qRgba(0x1A, 0x2B, 0x3C, 0xFF)},
        {"1a#2B#3c#", true, qRgba(0x1A, 0x2B, 0x3C, 0xFF)},
        {"##0#0#0##", true, qRgba(0x00, 0x00, 0x00, 0xFF)},
        {"", false, 0},
        {"#", false, 0},
        {"F", false, 0},
        {"F8", false, 0},
        {"F8800", false, 0},
        {"FF88001", false, 0},
        {"FF88001122", false, 0},
        {"GGG", false, 0},
        {" FFF", false, 0},
        {"0x0000", false, 0},
        {"-FF", false, 0},
        {"\xd9\xa1\xd9\xa2\xd9\xa3", false, 0}, // Arabic-Indic digits are digits, but not hexadecimal ones
    };
    for (const ColorCase &c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = SkinParser::colorFromText(QString::fromUtf8(c.text));
        // An ASSERT, so the rgba comparison below never runs once validity already disagrees.
        ASSERT_EQ(color.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(color.rgba(), c.rgba);
        }
    }
}

QByteArray plist(const QByteArray &body)
{
    // Wraps the body in the full XML header and DOCTYPE, giving it the shape of a complete plist
    // file.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">"
        + body + "</plist>";
}

TEST(SkinParserTest, ReadsADictionaryOfTexts)
{
    // Checks that a comment, an empty <string/> and an escaped ampersand are all read, and that
    // for the repeated navigationBar key the later value "000" wins.
    const auto dictionary = SkinParser::parsePropertyList(plist("<dict><!-- colours -->\n"
                                                                "  <key>navigationBar</key><string>#FFF</string>\n"
                                                                "  <key>empty</key><string/>\n"
                                                                "  <key>amp</key><string>a &amp; b</string>\n"
                                                                "  <key>navigationBar</key><string>000</string>\n"
                                                                "</dict>"));
    ASSERT_TRUE(dictionary.has_value());
    const SkinDictionary expected{{"navigationBar", "000"}, {"empty", ""}, {"amp", "a & b"}};
    EXPECT_EQ(*dictionary, expected);
}

TEST(SkinParserTest, SkipsEntriesThatAreNotTexts)
{
    // Integer, nested dict and array values are dropped together with their keys. A key followed
    // directly by another key is dropped, and a string with no key before it is ignored, which
    // leaves only "kept".
    const QByteArray body = "<dict>"
                            "<key>number</key><integer>3</integer>"
                            "<key>nested</key><dict><key>inner</key><string>x</string></dict>"
                            "<key>list</key><array><string>y</string></array>"
                            "<key>orphan</key>"
                            "<key>kept</key><string>F80</string>"
                            "<string>valueWithoutKey</string>"
                            "</dict>";
    const auto dictionary = SkinParser::parsePropertyList(plist(body));
    ASSERT_TRUE(dictionary.has_value());
    EXPECT_EQ(*dictionary, (SkinDictionary{{"kept", "F80"}}));
}

TEST(SkinParserTest, RejectsDocumentsThatAreNotADictionaryPropertyList)
{
    // Empty input, non-XML text, a dict with no plist root, an array root, an unclosed dict,
    // content after the root and a key closed with the wrong tag are each refused as a whole
    // rather than read in part.
    const QByteArray documents[] = {
        "",
        "not xml at all",
        "<dict><key>a</key><string>b</string></dict>",
        plist("<array><string>b</string></array>"),
        plist("<dict><key>a</key><string>b</string>"),
        plist("<dict><key>a</key><string>b</string></dict>") + "<trailing>",
        plist("<dict><key>a</string></dict>"),
    };
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.constData());
        EXPECT_FALSE(SkinParser::parsePropertyList(document).has_value());
    }
}

TEST(SkinParserTest, FollowsAliasesWithinOneDictionary)
{
    const SkinDictionary dictionary{
        {"plain", "#FFF"},    {"one", "plain"},   {"two", "one"},     {"self", "self"},
        {"ping", "pong"},     {"pong", "ping"},   {"intoLoop", "ping"}, {"a", "b"},
        {"b", "c"},           {"c", "a"},         {"empty", ""},
    };
    // A chain resolves to the first value that is not a key: "two" to "one" to "plain" to "#FFF".
    // An empty value counts as a value. A missing key, a self-reference, a two- or three-step loop
    // and a chain that runs into a loop all give nullopt.
    const struct {
        const char *key;
        std::optional<QString> expected;
    } cases[] = {
        {"plain", QStringLiteral("#FFF")},
        {"one", QStringLiteral("#FFF")},
        {"two", QStringLiteral("#FFF")},
        {"empty", QString()},
        {"missing", std::nullopt},
        {"self", std::nullopt},
        {"ping", std::nullopt},
        {"intoLoop", std::nullopt},
        {"a", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SkinParser::resolvedValue(dictionary, QString::fromLatin1(c.key)), c.expected);
    }
}

} // namespace
