#pragma once

namespace ui {

// The state a control shows; per-state values fall back to Normal where a state has none.
enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

} // namespace ui
