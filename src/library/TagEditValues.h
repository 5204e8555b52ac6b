#pragma once

#include <QString>

#include <array>
#include <cstddef>

// The six tag rows of the tag editor, in the order they are shown.
enum class TagField { Title, Artist, Album, Year, Track, Genre };
inline constexpr std::size_t tagFieldCount = 6;

// One text per tag row; year and track as the text the row shows.
struct TagEditValues {
    std::array<QString, tagFieldCount> texts;

    QString &operator[](TagField field) { return texts[static_cast<std::size_t>(field)]; }
    const QString &operator[](TagField field) const { return texts[static_cast<std::size_t>(field)]; }
    bool operator==(const TagEditValues &) const = default;
};
