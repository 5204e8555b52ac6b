/*
 * Checks net::HtmlElement's navigation and accessors on elements taken from
 * HtmlDocument::search(). It covers text and comment children, trimming in text() and content(),
 * the difference between null and empty strings, attribute access, and attribute nodes picked by
 * XPath. The helper only() records a failure unless a search gives exactly one match.
 */
#include "net/HtmlDocument.h"

#include <gtest/gtest.h>

#include <QStringList>

using net::HtmlDocument;
using net::HtmlElement;

namespace {

// Uses EXPECT rather than ASSERT, so a wrong count is recorded and the test goes on with value(0),
// which is a null element when nothing matched.
HtmlElement only(const HtmlDocument &page, const QString &xpath)
{
    const QList<HtmlElement> found = page.search(xpath);
    EXPECT_EQ(found.size(), 1) << xpath.toStdString();
    return found.value(0);
}

} // namespace

TEST(HtmlElementTest, ChildrenIncludeWhiteSpaceTextNodes)
{
    const HtmlDocument page("<html><body><div id='e'>\n  <span>a</span>\n  <!-- note -->\n  <b>b</b>tail</div></body></html>");
    const QList<HtmlElement> children = only(page, "//div[@id='e']").children();
    QStringList kinds;
    for (const HtmlElement &child : children)
        kinds.append(child.isTextNode() ? QStringLiteral("#text") : child.tagName());
    // Text nodes made only of white space between elements count as children, and the comment node
    // reports the tag name "comment".
    EXPECT_EQ(kinds, (QStringList{"#text", "span", "#text", "comment", "#text", "b", "#text"}));
    EXPECT_TRUE(children.at(0).isTextNode());
    // The white-space text node gives an empty content(), because content() is trimmed.
    EXPECT_EQ(children.at(0).content(), "");
    // The text after </b> is the seventh and last child.
    EXPECT_EQ(children.at(6).content(), "tail");
}

TEST(HtmlElementTest, FirstChildIsTheFirstNodeOfAnyKind)
{
    const HtmlDocument page("<div id='a'> <i>x</i></div><div id='b'><i>y</i></div><div id='c'></div>");
    // The single space before <i> is a text node, so firstChild() is not the element.
    EXPECT_TRUE(only(page, "//div[@id='a']").firstChild().isTextNode());
    EXPECT_EQ(only(page, "//div[@id='b']").firstChild().tagName(), "i");
    // An element with no children gives a null first child.
    EXPECT_TRUE(only(page, "//div[@id='c']").firstChild().isNull());
}

TEST(HtmlElementTest, TextIsTheFirstTextChildTrimmed)
{
    // text is the expected text(), where a null QString means there is no direct text child;
    // content is the expected text of all descendants.
    struct Case {
        const char *markup;
        QString text;
        QString content;
    };
    // For " after " behind <b>, text() skips the element and trims the first text child to
    // "after", while content() joins "inner" and " after " and trims the result to "inner after".
    // With <br>, text() keeps only "one", but content() joins both pieces with no separator to
    // give "onetwo".
    const Case cases[] = {
        {"<p>  plain  </p>", "plain", "plain"},
        {"<p><b>inner</b> after </p>", "after", "inner after"},
        {"<p><b>inner</b></p>", QString(), "inner"},
        {"<p>\n\t</p>", "", ""},
        {"<p>one<br>two</p>", "one", "onetwo"},
    };
    for (const Case &c : cases) {
        const HtmlElement paragraph = only(HtmlDocument(c.markup), "//p");
        EXPECT_EQ(paragraph.text(), c.text) << c.markup;
        // QString's == treats null and empty as equal, so this line checks apart that text() is
        // null only where no text child exists.
        EXPECT_EQ(paragraph.text().isNull(), c.text.isNull()) << c.markup;
        EXPECT_EQ(paragraph.content(), c.content) << c.markup;
    }
}

TEST(HtmlElementTest, TextNodeHasContentButNoTextOrChildren)
{
    // The document is a temporary, so this also relies on elements outliving their document.
    const HtmlElement word = only(HtmlDocument("<p> word </p>"), "//p").firstChild();
    ASSERT_TRUE(word.isTextNode());
    EXPECT_EQ(word.content(), "word");
    EXPECT_TRUE(word.text().isNull());
    EXPECT_TRUE(word.children().isEmpty());
    // A text node has no attributes, just as it has no children.
    EXPECT_TRUE(word.attributes().isEmpty());
}

TEST(HtmlElementTest, AttributesByNameAndAsAMap)
{
    // Covers an entity inside a value, single quotes, an empty value and an attribute with no
    // value.
    const HtmlElement link = only(HtmlDocument(R"(<a href="/get?id=1&amp;n=2" class='x y' data-empty="" hidden>t</a>)"), "//a");
    const QHash<QString, QString> expected{
        {"href", "/get?id=1&n=2"}, {"class", "x y"}, {"data-empty", ""}, {"hidden", ""}};
    EXPECT_EQ(link.attributes(), expected);
    EXPECT_EQ(link.objectForKey("href"), "/get?id=1&n=2");
    // A value-less attribute gives an empty string that is not null, while a missing attribute
    // gives a null string.
    EXPECT_FALSE(link.objectForKey("hidden").isNull());
    EXPECT_TRUE(link.objectForKey("title").isNull());
}

TEST(HtmlElementTest, NullElementAnswersNothing)
{
    const HtmlElement none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.isTextNode());
    EXPECT_TRUE(none.children().isEmpty());
    EXPECT_TRUE(none.firstChild().isNull());
    EXPECT_TRUE(none.text().isNull());
    EXPECT_TRUE(none.content().isNull());
    EXPECT_TRUE(none.tagName().isNull());
    EXPECT_TRUE(none.objectForKey("href").isNull());
    // An index walk past the end lands on null elements instead of failing.
    const HtmlElement div = only(HtmlDocument("<div><p>x</p></div>"), "//div");
    // The div has one child, so value(3) is a null element; its children() is empty, and value(1)
    // of that is null again.
    EXPECT_TRUE(div.children().value(3).children().value(1).isNull());
}

TEST(HtmlElementTest, AttributeNodesFromXPathGiveTheirValue)
{
    // The XPath selects attribute nodes, not elements.
    const QList<HtmlElement> hrefs = HtmlDocument("<a href='1'>a</a><a href=' 2 '>b</a>").search("//a/@href");
    ASSERT_EQ(hrefs.size(), 2);
    EXPECT_EQ(hrefs.at(0).content(), "1");
    // The spaces around " 2 " are trimmed from the attribute node's content().
    EXPECT_EQ(hrefs.at(1).content(), "2");
    EXPECT_TRUE(hrefs.at(0).children().isEmpty());
    // An attribute node has no attributes of its own.
    EXPECT_TRUE(hrefs.at(0).objectForKey("href").isNull());
}
