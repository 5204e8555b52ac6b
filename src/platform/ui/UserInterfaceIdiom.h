#pragma once

namespace ui {

// Which device the application runs as; the values are the platform's own.
enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

} // namespace ui
