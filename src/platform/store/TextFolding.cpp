/*
 * Folds text for insensitive comparison. When diacritics are ignored, the text is decomposed to
 * NFD and its non-spacing marks are dropped. After that, when case is ignored, the text is case
 * folded.
 */
#include "store/TextFolding.h"

namespace store {

QString foldText(const QString &text, bool caseInsensitive, bool diacriticInsensitive)
{
    QString result = text;
    if (diacriticInsensitive) {
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        result.clear();
        result.reserve(decomposed.size());
        for (const QChar c : decomposed) {
            if (c.category() != QChar::Mark_NonSpacing)
                result.append(c);
        }
    }
    if (caseInsensitive)
        result = result.toCaseFolded();
    return result;
}

} // namespace store
