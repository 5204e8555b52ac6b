/*
 * Checks that net::HtmlDocument turns raw bytes into a parsed page and that search() runs XPath
 * over it, giving net::HtmlElement values in document order. The inputs include broken markup,
 * cut-off markup, entities, UTF-8 and a declared charset. The anonymous-namespace helpers turn a
 * result list into a list of strings, so one assertion can compare a whole result. countError and
 * reportedErrors stand in for a caller's libxml2 error handler. The last test uses them to check
 * that parsing neither replaces that handler nor sends its own errors to it.
 */
#include "net/HtmlDocument.h"

#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <QStringList>

using net::HtmlDocument;
using net::HtmlElement;

namespace {

// Maps each element to its tagName(), keeping list order, so a test can check the kinds of
// children with one comparison.
QStringList tagNames(const QList<HtmlElement> &nodes)
{
    QStringList names;
    for (const HtmlElement &node : nodes)
        names.append(node.tagName());
    return names;
}

// Global counter that countError increments; the handler test expects it to still be zero after
// parsing.
int reportedErrors = 0;
// Has the signature of a libxml2 generic error function (context, printf-style format, varargs);
// it ignores all of its arguments and only counts calls.
void countError(void *, const char *, ...)
{
    ++reportedErrors;
}

// Maps each element to its content(), keeping list order.
QStringList contents(const QList<HtmlElement> &nodes)
{
    QStringList texts;
    for (const HtmlElement &node : nodes)
        texts.append(node.content());
    return texts;
}

} // namespace

TEST(HtmlDocumentTest, SearchGivesMatchesInDocumentOrder)
{
    const HtmlDocument page(R"(<html><body>
        <div class="a"><p>one</p><div class="a"><p>two</p></div></div>
        <p>loose</p>
        <div class="a"><p>three</p></div>
        </body></html>)");
    // The nested div also has class 'a', so "two" sits between "one" and "three": results follow
    // document order, and a match inside another match is kept.
    EXPECT_EQ(contents(page.search("//div[@class='a']/p")), (QStringList{"one", "two", "three"}));
    // "loose" lies outside every div, after the nested one and before the last one, which pins
    // down the order across unrelated branches.
    EXPECT_EQ(contents(page.search("//p")), (QStringList{"one", "two", "loose", "three"}));
}

TEST(HtmlDocumentTest, ExpressionsThatSelectNoElementsGiveEmptyLists)
{
    const HtmlDocument page("<html><body><a href='x'>link</a></body></html>");
    // count() and string() give a number and a string rather than nodes, "//a[" and "///" do not
    // compile, and the empty expression selects nothing; each one must give an empty list.
    const QStringList expressions{"//table", "count(//a)", "string(//a)", "//a[", "", "///"};
    for (const QString &expression : expressions)
        EXPECT_TRUE(page.search(expression).isEmpty()) << expression.toStdString();
}

TEST(HtmlDocumentTest, BytesWithoutMarkupGiveAnEmptyDocument)
{
    // Empty input, input that is only white space, and input that is only a comment all hold no
    // element.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("   \n\t"), QByteArray("<!-- only a comment -->")}) {
        const HtmlDocument page(bytes);
        EXPECT_TRUE(page.isEmpty()) << bytes.toStdString();
        // An empty document must also give no nodes for the widest possible expression.
        EXPECT_TRUE(page.search("//*").isEmpty());
    }
}

TEST(HtmlDocumentTest, PlainTextIsReadAsAPage)
{
    const HtmlDocument page("just words, no tags");
    ASSERT_FALSE(page.isEmpty());
    // The test has no tags, yet the parser must give a body whose content is the whole sentence.
    EXPECT_EQ(contents(page.search("//body")), QStringList{"just words, no tags"});
}

TEST(HtmlDocumentTest, MalformedMarkupIsRepaired)
{
    // Unclosed paragraphs and list items, a stray end tag, an unquoted attribute, upper-case tags.
    const HtmlDocument page(R"(<HTML><BODY><DIV ID=main><p>first<p>second</span>
        <ul><li>a<li>b</ul><A HREF=/x?y=1>go</DIV>)");
    // Each unclosed <p> ends at the next one, and the stray </span> must not hide "second".
    EXPECT_EQ(contents(page.search("//div[@id='main']/p")), (QStringList{"first", "second"}));
    EXPECT_EQ(contents(page.search("//ul/li")), (QStringList{"a", "b"}));
    const QList<HtmlElement> links = page.search("//div[@id='main']//a");
    ASSERT_EQ(links.size(), 1);
    // The unquoted value keeps its slash, question mark and equals sign.
    EXPECT_EQ(links.first().objectForKey("href"), "/x?y=1");
    // Tag names come back in lower case, even when the markup used upper case.
    EXPECT_EQ(links.first().tagName(), "a");
}

TEST(HtmlDocumentTest, TruncatedPageKeepsWhatWasRead)
{
    const HtmlDocument page("<html><body><div id='x'><p>kept</p><p>cut of");
    // Input that stops inside an unclosed paragraph still keeps the text it had read.
    EXPECT_EQ(contents(page.search("//div[@id='x']/p")), (QStringList{"kept", "cut of"}));
}

TEST(HtmlDocumentTest, EntitiesAreDecoded)
{
    const HtmlDocument page(R"(<p title="Tom &amp; Jerry &quot;live&quot;">Rock &amp; Roll &lt;3 &eacute;t&eacute; &#8364;5 &#x263A; &nbsp;</p>)");
    const QList<HtmlElement> paragraphs = page.search("//p");
    ASSERT_EQ(paragraphs.size(), 1);
    // Named, decimal and hexadecimal references are all decoded, and text() trims the space and
    // the trailing &nbsp;.
    EXPECT_EQ(paragraphs.first().text(), QString::fromUtf8("Rock & Roll <3 été €5 ☺"));
    EXPECT_EQ(paragraphs.first().objectForKey("title"), "Tom & Jerry \"live\"");
}

TEST(HtmlDocumentTest, Utf8TextIsKept)
{
    const QString title = QString::fromUtf8("Björk – Jóga 日本語 🎵");
    const HtmlDocument page(QByteArray("<html><body><h1>") + title.toUtf8() + "</h1></body></html>");
    EXPECT_EQ(contents(page.search("//h1")), QStringList{title});
    // An XPath string literal that is not ASCII must still match the decoded UTF-8 text.
    EXPECT_EQ(contents(page.search(QString::fromUtf8("//h1[contains(., 'Jóga')]"))), QStringList{title});
}

TEST(HtmlDocumentTest, DeclaredCharsetIsHonoured)
{
    QByteArray latin1Page("<html><head><meta http-equiv='Content-Type' content='text/html; charset=iso-8859-1'>"
                          "</head><body><p>caf\xe9</p></body></html>");
    // The byte after "caf" is read in the charset the meta tag declares, so it comes out as the é
    // in the expected string.
    EXPECT_EQ(contents(HtmlDocument(latin1Page).search("//p")), QStringList{QString::fromUtf8("café")});
}

TEST(HtmlDocumentTest, ElementsOutliveTheirDocument)
{
    // Starts as a null element and gets its value inside the inner scope, so the page is destroyed
    // before any assertion runs.
    HtmlElement link;
    {
        const HtmlDocument page("<div><a href='/song.mp3'>Song <b>bold</b></a></div>");
        // value(0) gives a null element if nothing matched, which the ASSERT below would catch.
        link = page.search("//a").value(0);
    }
    ASSERT_FALSE(link.isNull());
    EXPECT_EQ(link.objectForKey("href"), "/song.mp3");
    EXPECT_EQ(link.content(), "Song bold");
    // The text node in front of <b> reports the tag name "text".
    EXPECT_EQ(tagNames(link.children()), (QStringList{"text", "b"}));
}

TEST(HtmlDocumentTest, ParsingLeavesTheCallersErrorHandlersInPlace)
{
    void *const marker = &reportedErrors;
    // Installs the counting handler, with a marker pointer as its context, so the test can tell
    // whether anything replaces or calls it.
    xmlSetGenericErrorFunc(marker, countError);

    // The mismatched tags and the invalid XPath are two sources of libxml2 error reports.
    const HtmlDocument page("<html><body><p>broken <b>markup</i></zz></body>");
    EXPECT_TRUE(page.search("//p[").isEmpty());

    // After the parse and the failed search, both the handler and its context must be the ones set
    // above.
    EXPECT_EQ(xmlGenericError, &countError);
    EXPECT_EQ(xmlGenericErrorContext, marker);
    EXPECT_EQ(reportedErrors, 0);
    // Puts libxml2 back on its default handler so that later tests do not report into this
    // counter.
    xmlSetGenericErrorFunc(nullptr, nullptr);
}
