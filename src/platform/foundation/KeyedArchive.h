#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>

#include <optional>

namespace foundation {

// Our own archive format for colours (the player's `myColor`, an album's `colors`). Reading never
// trusts the bytes: anything that is not a well-formed archive gives no colour.
class KeyedArchive {
public:
    static QByteArray archiveColor(const QColor &color);
    static std::optional<QColor> unarchiveColor(const QByteArray &data);

    static QByteArray archiveColors(const QList<QColor> &colors);
    // Empty when the data is not a well-formed colour-list archive.
    static QList<QColor> unarchiveColors(const QByteArray &data);
};

} // namespace foundation
