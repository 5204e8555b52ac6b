#pragma once

#include <QString>

// The player's two time labels, "%2d:%02d" each: the elapsed time, and the remaining time with a
// minus sign on its minutes (none under a minute, where the minutes field is padded with a space).
namespace PlayerTimeText {

QString elapsed(double currentSeconds);
QString remaining(double durationSeconds, double currentSeconds);

} // namespace PlayerTimeText
