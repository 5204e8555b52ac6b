/*
 * Parses typed text into an unsigned tag number, or none.
 */
#include "library/TagNumber.h"

#include <cmath>
#include <limits>

std::optional<unsigned> tagNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // The bound is max plus one: the cast truncates anything below it.
    if (!ok || !std::isfinite(value) || value < 0 || value >= double(std::numeric_limits<unsigned>::max()) + 1.0)
        return std::nullopt;
    return static_cast<unsigned>(value);
}
