#pragma once

#include "net/Error.h"
#include "net/Response.h"

#include <optional>

namespace net {

// An answer or an error, for the synchronous read.
struct SyncResult {
    std::optional<Response> response;
    std::optional<Error> error;
    bool ok() const { return response.has_value(); }
};

} // namespace net
