#pragma once

#include "foundation/IndexPath.h"

namespace ui {

using IndexPath = foundation::IndexPath;

} // namespace ui
