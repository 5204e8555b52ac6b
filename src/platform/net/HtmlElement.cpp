/*
 * Wraps one libxml2 node of a shared document and reads its tag, children, text and attributes
 * straight from the node's links. Every accessor gives an empty result for a null element, and
 * attribute nodes offer no children or text. Texts that libxml2 allocates pass through
 * adoptXmlText, which converts them from UTF-8 and frees them.
 */
#include "net/HtmlElement.h"

#include <libxml/tree.h>

namespace net {

namespace {

// Takes a libxml2-allocated text, answering it as a QString and releasing it.
QString adoptXmlText(xmlChar *text)
{
    if (text == nullptr)
        return QString();
    QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFree(text);
    return result;
}

} // namespace

HtmlElement::HtmlElement(std::shared_ptr<_xmlDoc> document, _xmlNode *node)
    : document_(std::move(document)), node_(node)
{
}

bool HtmlElement::isTextNode() const
{
    // CDATA sections count as text too, so text() can pick either kind.
    return node_ != nullptr && (node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE);
}

QString HtmlElement::tagName() const
{
    if (node_ == nullptr || node_->name == nullptr)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(node_->name));
}

QList<HtmlElement> HtmlElement::children() const
{
    QList<HtmlElement> result;
    // An attribute node's children hold its value, so they are not offered as child nodes.
    if (node_ == nullptr || node_->type == XML_ATTRIBUTE_NODE)
        return result;
    for (xmlNode *child = node_->children; child != nullptr; child = child->next)
        result.append(HtmlElement(document_, child));
    return result;
}

HtmlElement HtmlElement::firstChild() const
{
    if (node_ == nullptr || node_->type == XML_ATTRIBUTE_NODE || node_->children == nullptr)
        return HtmlElement();
    return HtmlElement(document_, node_->children);
}

QString HtmlElement::text() const
{
    if (node_ == nullptr || node_->type == XML_ATTRIBUTE_NODE)
        return QString();
    // Only the first text child counts: for <p>Hi <b>you</b> there</p> the loop stops at "Hi ",
    // and content() trims it to "Hi".
    for (xmlNode *child = node_->children; child != nullptr; child = child->next) {
        const HtmlElement candidate(document_, child);
        if (candidate.isTextNode())
            return candidate.content();
    }
    return QString();
}

QString HtmlElement::content() const
{
    if (node_ == nullptr)
        return QString();
    // For an element, xmlNodeGetContent joins the text of all its descendants; only the two ends
    // are trimmed, inner white space stays.
    return adoptXmlText(xmlNodeGetContent(node_)).trimmed();
}

QHash<QString, QString> HtmlElement::attributes() const
{
    QHash<QString, QString> result;
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return result;
    for (xmlAttr *attribute = node_->properties; attribute != nullptr; attribute = attribute->next) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(attribute->name));
        // Values come through objectForKey, so this map and single lookups agree on every
        // attribute, including one written without a value.
        result.insert(name, objectForKey(name));
    }
    return result;
}

QString HtmlElement::objectForKey(const QString &name) const
{
    if (node_ == nullptr || node_->type != XML_ELEMENT_NODE)
        return QString();
    const QByteArray utf8Name = name.toUtf8();
    xmlAttr *attribute = xmlHasProp(node_, reinterpret_cast<const xmlChar *>(utf8Name.constData()));
    if (attribute == nullptr)
        return QString();
    const QString value = adoptXmlText(xmlNodeGetContent(reinterpret_cast<xmlNode *>(attribute)));
    // A null text from adoptXmlText becomes an empty, non-null one, so an attribute that exists
    // never reads as absent.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace net
