#pragma once

#include <QString>

namespace store {

// The text form used by case- and diacritic-insensitive tests: accents taken off (decomposed, the
// combining marks dropped) and/or case folded.
QString foldText(const QString &text, bool caseInsensitive, bool diacriticInsensitive);

} // namespace store
