#include "library/PlayerTimeText.h"

#include <cmath>

namespace PlayerTimeText {

namespace {

QString minutesAndSeconds(int minutes, int seconds)
{
    return QString::asprintf("%2d:%02d", minutes, seconds);
}

// Truncates toward zero, as an integer conversion does. A position a little past the end (the
// decoder's last report can overshoot the header's length) reads as 0, not as a negative second;
// values beyond int (or not numbers) give 0 rather than undefined behaviour.
int wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return 0;
    return static_cast<int>(seconds);
}

} // namespace

QString elapsed(double currentSeconds)
{
    const int e = wholeSeconds(currentSeconds);
    return minutesAndSeconds(e / 60, e % 60);
}

QString remaining(double durationSeconds, double currentSeconds)
{
    const int r = wholeSeconds(durationSeconds - currentSeconds);
    return minutesAndSeconds(r / -60, r % 60);
}

} // namespace PlayerTimeText
