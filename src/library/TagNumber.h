#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Reads the year or track a person typed as the number a decimal-style reader makes of it, in the
// given locale: grouping is accepted ("2,013" is 2013 in English), a fraction is dropped ("3.5" is
// 3), and text that is not a number ("3/12", "abc", "") gives none. A negative number, or one too
// large for a tag, also gives none rather than a wrapped-around value.
std::optional<unsigned> tagNumber(const QString &text, const QLocale &locale = QLocale());
