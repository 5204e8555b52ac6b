/*
 * Parses HTML bytes with libxml2 into one shared document tree and runs XPath over it, handing
 * back elements that share ownership of that tree. Both the parse and each search run while a
 * LibxmlSession is alive. The constructor leaves document_ null for empty, oversized or rootless
 * input, and search then answers an empty list.
 */
#include "net/HtmlDocument.h"

#include "net/LibxmlSession.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <limits>

namespace net {

namespace {

struct XPathContextDeleter {
    void operator()(xmlXPathContext *context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject *object) const { xmlXPathFreeObject(object); }
};

} // namespace

HtmlDocument::HtmlDocument(const QByteArray &html)
{
    // htmlReadMemory takes an int length, so a body longer than INT_MAX is refused here rather
    // than cut short by the cast below.
    if (html.isEmpty() || html.size() > std::numeric_limits<int>::max())
        return;
    const LibxmlSession session;
    // RECOVER keeps broken markup parseable, NOERROR and NOWARNING keep the parser quiet, and
    // NONET forbids fetching anything over the network while parsing.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    htmlDocPtr parsed = htmlReadMemory(html.constData(), static_cast<int>(html.size()), nullptr, nullptr, options);
    if (parsed == nullptr)
        return;
    // A parse without a root element is freed here, so isEmpty() is true exactly when there is
    // nothing to search.
    if (xmlDocGetRootElement(parsed) == nullptr) {
        xmlFreeDoc(parsed);
        return;
    }
    // xmlFreeDoc is the deleter, so the tree lives until the last HtmlElement holding a copy of
    // this pointer goes.
    document_ = std::shared_ptr<_xmlDoc>(parsed, xmlFreeDoc);
}

QList<HtmlElement> HtmlDocument::search(const QString &xpath) const
{
    QList<HtmlElement> result;
    if (!document_)
        return result;
    const LibxmlSession session;
    const std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(document_.get()));
    if (!context)
        return result;
    const QByteArray expression = xpath.toUtf8();
    const std::unique_ptr<xmlXPathObject, XPathObjectDeleter> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expression.constData()), context.get()));
    // Results that are not node sets (a number, a string, a boolean) end here; the unique_ptrs
    // free the object and the context on every return.
    if (!found || found->type != XPATH_NODESET || found->nodesetval == nullptr)
        return result;
    const xmlNodeSet *nodes = found->nodesetval;
    for (int i = 0; i < nodes->nodeNr; ++i) {
        xmlNode *node = nodes->nodeTab[i];
        // A namespace entry is not a tree node and has nothing an element could offer.
        if (node != nullptr && node->type != XML_NAMESPACE_DECL)
            result.append(HtmlElement(document_, node));
    }
    return result;
}

} // namespace net
