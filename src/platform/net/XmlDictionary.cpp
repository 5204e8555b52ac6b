/*
 * Parses XML with libxml2 and turns the element tree into nested QVariantMaps. readXmlDictionary
 * parses the input and wraps the root, readElement recursively builds each element's map from its
 * attributes, child elements and text, and addChild turns a repeated child name into a list.
 */
#include "net/XmlDictionary.h"

#include "net/LibxmlSession.h"

#include <libxml/tree.h>

#include <limits>
#include <memory>

namespace net {

namespace {

QString textOf(const xmlChar *characters)
{
    return characters == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(characters));
}

// A second child of one name turns the entry into a list; later ones are appended.
void addChild(QVariantMap &parent, const QString &name, const QVariantMap &child)
{
    // Example: three <item> children are stored first as a map, then as a list of two maps, then
    // as a list of three.
    const auto found = parent.find(name);
    if (found == parent.end()) {
        parent.insert(name, child);
    } else if (found->typeId() == QMetaType::QVariantList) {
        QVariantList list = found->toList();
        list.append(child);
        *found = list;
    } else {
        *found = QVariantList{*found, child};
    }
}

QVariantMap readElement(const xmlNode *element)
{
    QVariantMap map;
    for (const xmlAttr *attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        // xmlNodeListGetString joins the attribute's value nodes into one newly allocated string,
        // which the unique_ptr frees with xmlFree.
        const std::unique_ptr<xmlChar, decltype(xmlFree)> value(
            xmlNodeListGetString(element->doc, attribute->children, 1), xmlFree);
        map.insert(textOf(attribute->name), textOf(value.get()));
    }
    QString text;
    // Text and CDATA children are joined across the child elements between them, and other node
    // kinds are skipped. Example: "<a> x <b/> y </a>" gives " x  y ", which is trimmed to "x  y".
    for (const xmlNode *child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            addChild(map, textOf(child->name), readElement(child));
        else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            text += textOf(child->content);
    }
    text = text.trimmed();
    if (!text.isEmpty())
        map.insert(QStringLiteral("text"), text);
    return map;
}

} // namespace

QVariantMap readXmlDictionary(const QByteArray &xml)
{
    // xmlReadMemory takes an int length, so larger input is refused instead of cut short.
    if (xml.isEmpty() || xml.size() > std::numeric_limits<int>::max())
        return {};
    const LibxmlSession session;
    // NONET forbids network fetches, and NOCDATA turns CDATA sections into plain text nodes.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr, options), xmlFreeDoc);
    if (!document)
        return {};
    const xmlNode *root = xmlDocGetRootElement(document.get());
    if (root == nullptr)
        return {};
    return QVariantMap{{textOf(root->name), readElement(root)}};
}

QVariantList xmlElements(const QVariant &value)
{
    // Anything that is neither a list nor a map, such as a missing key's invalid variant or a text
    // string, gives an empty list.
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    if (value.typeId() == QMetaType::QVariantMap)
        return {value};
    return {};
}

} // namespace net
