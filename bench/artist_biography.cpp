// The artist page's biography clean-up over biographies of growing size whose tags are all
// different, against a removal over the whole text per distinct tag (the way a tag-by-tag
// clean-up goes). The reference stops once a size takes it longer than a few seconds.
// Prints the figures; nothing is asserted.
//
//     build/bench/artist_biography
#include "services/ArtistInfoAPI.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

QString biographyOf(qsizetype bytes)
{
    QString text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("<a href=\"#n%1\">note %1</a> ").arg(i);
    return text;
}

QString removalPerDistinctTag(const QString &text)
{
    QString cleaned = text;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), position);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        cleaned.remove(text.mid(open, close - open + 1));
        position = close + 1;
    }
    return cleaned.trimmed();
}

template <typename Clean>
double millisecondsOf(Clean clean, const QString &text, qsizetype &outputSize)
{
    QElapsedTimer timer;
    timer.start();
    outputSize = clean(text).size();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    std::printf("%12s %14s %16s\n", "biography", "one pass (ms)", "per tag (ms)");
    bool referenceGoesOn = true;
    for (const qsizetype kib : {16, 64, 256, 1024, 8192}) {
        const QString text = biographyOf(kib * 1024);
        qsizetype kept = 0;
        const double onePass = millisecondsOf(services::ArtistInfoAPI::cleanBiography, text, kept);
        if (!referenceGoesOn) {
            std::printf("%9lld KiB %14.2f %16s\n", static_cast<long long>(kib), onePass, "(not run)");
            continue;
        }
        qsizetype keptByReference = 0;
        const double perTag = millisecondsOf(removalPerDistinctTag, text, keptByReference);
        std::printf("%9lld KiB %14.2f %16.2f%s\n", static_cast<long long>(kib), onePass, perTag,
                    kept == keptByReference ? "" : "  (results differ)");
        referenceGoesOn = perTag < 3000;
    }
    return 0;
}
