#pragma once

#include "foundation/IndexPath.h"

namespace store {

using IndexPath = foundation::IndexPath;

} // namespace store
