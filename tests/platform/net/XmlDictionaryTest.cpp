/*
 * Checks how net::readXmlDictionary turns XML bytes into nested QVariantMaps. Each element becomes
 * a map stored under its local name inside its parent. Attributes become string entries of that
 * map, and trimmed character data is stored under "text". A name repeated among siblings becomes a
 * QVariantList, which net::xmlElements turns back into a plain list of elements. Malformed or
 * empty input is expected to give an empty map.
 */
#include "net/XmlDictionary.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

// Gives an empty map when the key is absent or holds no map, so chained lookups never fail and a
// missing step shows up only as a failed comparison.
QVariantMap mapAt(const QVariantMap &map, const QString &key)
{
    return map.value(key).toMap();
}

} // namespace

TEST(XmlDictionaryTest, ElementsAttributesAndTextBecomeNestedMaps)
{
    const QVariantMap root = net::readXmlDictionary(
        "<metadata><artist-list count=\"1\"><artist id=\"a1\" type=\"Group\">"
        "<name>  Daft &amp; Punk\n</name><sort-name>Punk</sort-name></artist></artist-list></metadata>");
    const QVariantMap list = mapAt(mapAt(root, "metadata"), "artist-list");
    EXPECT_EQ(list.value("count").toString(), "1");
    const QVariantMap artist = mapAt(list, "artist");
    EXPECT_EQ(artist.value("id").toString(), "a1");
    EXPECT_EQ(artist.value("type").toString(), "Group");
    // Decoding and trimming both apply: "&amp;" becomes "&", and the leading spaces and the
    // trailing newline are removed.
    EXPECT_EQ(mapAt(artist, "name").value("text").toString(), "Daft & Punk");
    EXPECT_EQ(mapAt(artist, "sort-name").value("text").toString(), "Punk");
    EXPECT_FALSE(artist.contains("text")) << "an element with only white space between its children has no text";
}

TEST(XmlDictionaryTest, ARepeatedElementIsAListAndALoneOneIsAMap)
{
    const QVariantMap one = mapAt(net::readXmlDictionary("<l><a id=\"1\"/></l>"), "l");
    // The <b/> between the <a> elements checks that all three are still gathered into one list, in
    // document order.
    const QVariantMap three = mapAt(net::readXmlDictionary("<l><a id=\"1\"/><b/><a id=\"2\"/><a id=\"3\"/></l>"), "l");
    EXPECT_EQ(one.value("a").typeId(), QMetaType::QVariantMap);
    ASSERT_EQ(three.value("a").typeId(), QMetaType::QVariantList);
    const QVariantList as = three.value("a").toList();
    ASSERT_EQ(as.size(), 3);
    EXPECT_EQ(as.at(2).toMap().value("id").toString(), "3");
    // xmlElements gives a list for a lone map (one entry), for a list (three) and for a missing
    // key (none), so callers need not check the value's type.
    EXPECT_EQ(net::xmlElements(one.value("a")).size(), 1);
    EXPECT_EQ(net::xmlElements(three.value("a")).size(), 3);
    EXPECT_TRUE(net::xmlElements(one.value("missing")).isEmpty());
}

TEST(XmlDictionaryTest, NamespacePrefixesAreDroppedFromNames)
{
    // Both the element prefix m and the attribute prefix ext are expected to be dropped, leaving
    // score as a plain key beside the unprefixed id.
    const QVariantMap root = net::readXmlDictionary(
        "<m:metadata xmlns:m=\"urn:m\" xmlns:ext=\"urn:ext\"><m:artist ext:score=\"100\" id=\"x\"/></m:metadata>");
    const QVariantMap artist = mapAt(mapAt(root, "metadata"), "artist");
    EXPECT_EQ(artist.value("score").toString(), "100");
    EXPECT_EQ(artist.value("id").toString(), "x");
}

TEST(XmlDictionaryTest, MalformedEmptyAndEntityTricksGiveNothingHarmful)
{
    EXPECT_TRUE(net::readXmlDictionary("").isEmpty());
    EXPECT_TRUE(net::readXmlDictionary("not xml at all").isEmpty());
    // A mismatched closing tag empties the whole result, rather than giving the tree read up to
    // the error.
    EXPECT_TRUE(net::readXmlDictionary("<a><b></a>").isEmpty());

    QTemporaryFile secret;
    ASSERT_TRUE(secret.open());
    secret.write("SECRET-CONTENT");
    secret.flush();
    // Declares an entity whose system identifier is the temporary file's path and then uses it
    // inside <a>; the assertion expects none of the file's bytes in the text.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://"
                                + secret.fileName().toUtf8() + "\">]><a>&x;</a>";
    const QVariantMap root = net::readXmlDictionary(external);
    EXPECT_FALSE(mapAt(root, "a").value("text").toString().contains("SECRET")) << "external entities are never read";
}
