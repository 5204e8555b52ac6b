#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace net {

// An XML answer read into nested maps, the shape web-service clients walk by key:
// - the result holds one entry, the root element, under its name;
// - an element is a map: each attribute under its own name, each child element under its name,
//   and the element's own text (white space at both ends trimmed) under "text" when there is any;
// - a name that repeats among one element's children holds a list of their maps, in order; a
//   name that occurs once holds the map itself;
// - names are local names: namespaces are processed and their prefixes dropped.
// No entity is expanded and nothing is fetched from the network; malformed or empty input gives
// an empty map.
QVariantMap readXmlDictionary(const QByteArray &xml);

// The value under a key that may hold one map or a list of maps, as a list either way.
QVariantList xmlElements(const QVariant &value);

} // namespace net
