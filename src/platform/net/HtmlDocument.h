#pragma once

#include "net/HtmlElement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace net {

// A web page read as HTML into an element tree that XPath queries can search. Broken markup is
// repaired the way browsers do; bytes that hold no markup at all give an empty document. The
// encoding comes from a byte-order mark or the page's meta charset, else UTF-8 (falling back to
// Latin-1 for bytes that are not UTF-8). Parser complaints are never printed.
class HtmlDocument {
public:
    explicit HtmlDocument(const QByteArray &html);

    // True when the bytes held nothing to build a tree from.
    bool isEmpty() const { return !document_; }

    // The nodes that the XPath expression selects, in document order. An expression that does
    // not parse, or that selects no nodes (a number, a text), gives an empty list.
    QList<HtmlElement> search(const QString &xpath) const;

private:
    std::shared_ptr<_xmlDoc> document_;
};

} // namespace net
