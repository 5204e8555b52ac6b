#pragma once

#include <QFont>
#include <QString>

namespace ui {

// Fonts by the names screens use ("HelveticaNeue", "HelveticaNeue-Bold", the system font), sized
// in points (one point is one device-independent pixel). The requested family is kept on the
// font, so it can be read back; where it is not installed, a similar sans-serif face is drawn.
class Font {
public:
    static QFont systemFont(qreal size);
    static QFont boldSystemFont(qreal size);
    // A PostScript-style name: family, then an optional "-Bold", "-Medium", "-Light",
    // "-UltraLight", "-Thin" or "-Italic" face.
    static QFont named(const QString &name, qreal size);
    // The point size given when the font was made.
    static qreal size(const QFont &font);
};

} // namespace ui
