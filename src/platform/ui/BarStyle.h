#pragma once

namespace ui {

// The look of a navigation or tab bar; the values are the platform's own.
enum class BarStyle { Default = 0, Black = 1 };

} // namespace ui
