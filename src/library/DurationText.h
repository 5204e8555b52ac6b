#pragma once

#include <QString>

// The duration text that songs store, compare and show: "m:ss" under one hour and "hh:m:ss" from
// one hour on (hours padded to two digits, minutes never padded).
class DurationText {
public:
    // From a text holding a number of seconds; only its leading whole number counts, and a text
    // that is no number counts as 0. Logs the result.
    static QString fromSecondsText(const QString &seconds);
    // From a measured length: narrowed to single precision and written with six decimals first,
    // as the length is handed on as text; not a number gives "0:00".
    static QString fromSeconds(double seconds);
};
