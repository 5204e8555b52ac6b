#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>

#include <optional>

namespace ui {

// Text attributes of a bar title or a segment title. An invalid colour or an absent font means
// "not set": the control's own default applies.
struct TextAttributes {
    QColor foregroundColor;
    std::optional<QFont> font;
    QColor shadowColor;
    QPointF shadowOffset;

    bool operator==(const TextAttributes &other) const = default;
};

} // namespace ui
