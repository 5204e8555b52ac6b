/*
 * Builds an Error by storing its kind, description and HTTP status as given.
 */
#include "net/Error.h"

namespace net {

Error::Error(Kind kind, QString description, int httpStatus)
    : kind_(kind), description_(std::move(description)), httpStatus_(httpStatus)
{
}

} // namespace net
