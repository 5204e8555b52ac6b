#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace net {

// One node of a parsed HTML page: an element, a text node (white space only included) or a
// comment. It shares ownership of the page's tree, so it stays valid after the HtmlDocument that
// found it is gone. A default-constructed element is null: it has no children, no text and no
// attributes, which lets a walk over child indexes simply end in a null element.
class HtmlElement {
public:
    HtmlElement() = default;

    bool isNull() const { return node_ == nullptr; }
    bool isTextNode() const;
    // The element's tag in lower case ("div"); "text" for a text node, "comment" for a comment.
    QString tagName() const;

    // Every child node in document order, text nodes included.
    QList<HtmlElement> children() const;
    // The first child node (a null element when there is none).
    HtmlElement firstChild() const;

    // The element's own text: its first text child, trimmed of white space; null when it has none.
    QString text() const;
    // All text below the node (a text node: its own text), trimmed of white space.
    QString content() const;

    // Attribute name to value; an attribute written without a value maps to an empty text.
    QHash<QString, QString> attributes() const;
    // One attribute's value; null when the element has no such attribute.
    QString objectForKey(const QString &name) const;

private:
    friend class HtmlDocument;
    HtmlElement(std::shared_ptr<_xmlDoc> document, _xmlNode *node);

    std::shared_ptr<_xmlDoc> document_;
    _xmlNode *node_ = nullptr;
};

} // namespace net
