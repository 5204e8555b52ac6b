/*
 * Turns a count of seconds into the stored duration text. The leading integer is split into hours,
 * minutes and seconds, padded, logged and formatted. fromSeconds first writes a measured length as
 * text and then goes the same way.
 */
#include "library/DurationText.h"

#include "foundation/Log.h"

#include <QRegularExpression>

#include <limits>

namespace {

// The leading whole number of a text, as a number-to-integer conversion reads it: white space,
// an optional sign and digits; anything else ends it. Too large a number saturates.
qint64 leadingInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 magnitude = match.captured(2).toLongLong(&ok);
    const bool negative = match.captured(1) == QLatin1String("-");
    // The digits already matched, so toLongLong fails only on overflow. That is what saturates the
    // result.
    if (!ok)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -magnitude : magnitude;
}

} // namespace

QString DurationText::fromSecondsText(const QString &secondsText)
{
    const qint64 s = leadingInteger(secondsText);
    // For example, s = 3725 gives h = 1, m = 62 - 60 = 2 and sec = 125 - 120 = 5, which becomes
    // "01:2:05".
    const qint64 h = s / 3600;
    const qint64 m = s / 60 - 60 * h;
    const qint64 sec = s % 3600 - 60 * m;

    // The zero pads the hours only up to 35999 s (9:59:59). From ten hours on the number already
    // has two digits, so 36000 gives "10:0:00".
    const QString hours = (s <= 35999 ? QStringLiteral("0") : QString()) + QString::number(h);
    const QString minutes = QString::number(m);
    const QString seconds = (sec <= 9 ? QStringLiteral("0") : QString()) + QString::number(sec);

    // Under an hour only minutes and seconds are shown. For example, 75 gives "1:15".
    if (s >= 3600) {
        foundation::Log::write(QStringLiteral("Result of Time Conversion: %1:%2:%3").arg(hours, minutes, seconds));
        return QStringLiteral("%1:%2:%3").arg(hours, minutes, seconds);
    }
    foundation::Log::write(QStringLiteral("Result of Time Conversion: %1:%2").arg(minutes, seconds));
    return QStringLiteral("%1:%2").arg(minutes, seconds);
}

QString DurationText::fromSeconds(double seconds)
{
    // The "%f" text keeps its decimals, but leadingInteger drops them. So 61.9 gives "1:01".
    const auto narrowed = static_cast<float>(seconds);
    return fromSecondsText(QString::asprintf("%f", static_cast<double>(narrowed)));
}
