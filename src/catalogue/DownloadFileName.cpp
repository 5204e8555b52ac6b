/*
 * Turns a track name into a file name and builds numbered candidate paths and titles inside a
 * download folder. Unsafe characters become underscores, and the name is cut to maximumNameBytes
 * of UTF-8. isDirectlyInside resolves both folders before comparing a path's parent with the
 * download folder.
 */
#include "catalogue/DownloadFileName.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isUnsafe(QChar c)
{
    // Slash, control characters below 0x20 and DEL are replaced.
    return c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Cuts the text to at most `bytes` UTF-8 bytes without splitting a character.
QString cutToBytes(const QString &text, int bytes)
{
    QString cut;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and kept as one character. A lone high surrogate at the end
        // is taken alone.
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString character = text.mid(i, length);
        const int size = int(character.toUtf8().size());
        // Example with a limit of 4: "a" (1 byte) and "é" (2 bytes) fit; "€" (3 bytes) would make
        // 6, so the result is "aé".
        if (used + size > bytes)
            break;
        cut += character;
        used += size;
        i += length;
    }
    return cut;
}

} // namespace

std::optional<QString> DownloadFileName::safeName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += isUnsafe(c) ? QLatin1Char('_') : c;
    safe = cutToBytes(safe, maximumNameBytes);
    // Names that are empty, or are only "." or "..", after cutting are refused.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return std::nullopt;
    return safe;
}

QString DownloadFileName::candidate(const QString &folder, const QString &name, int n)
{
    // n 0 gives "folder/name.mp3", and n 2 gives "folder/name-2.mp3", matching title's "name-2".
    if (n == 0)
        return QStringLiteral("%1/%2.mp3").arg(folder, name);
    return QStringLiteral("%1/%2-%3.mp3").arg(folder, name).arg(n);
}

QString DownloadFileName::title(const QString &name, int n)
{
    return n == 0 ? name : QStringLiteral("%1-%2").arg(name).arg(n);
}

bool DownloadFileName::isDirectlyInside(const QString &folder, const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    // canonicalFilePath is empty for a folder that does not exist, so the check below fails then.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && QFileInfo(parent).canonicalFilePath() == canonicalFolder
           && QFileInfo(path).fileName() != QLatin1String("..") && QFileInfo(path).fileName() != QLatin1String(".");
}
