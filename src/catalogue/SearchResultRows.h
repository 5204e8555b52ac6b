#pragma once

#include <QString>
#include <QStringList>

// The rows of a song search as four parallel lists (title, artist, file URL, play time), one
// entry per row, the same index across lists. A failed catalogue search shows one placeholder row,
// "No Results" / "Please try again.", which offers nothing and goes once hits arrive.
class SearchResultRows {
public:
    int count() const { return int(titles.size()); }
    bool isEmpty() const { return titles.isEmpty(); }
    void clear();
    void append(const QString &title, const QString &artist, const QString &url, const QString &duration);
    void appendPlaceholder();
    void removePlaceholder();
    bool isPlaceholder(int row) const { return hasPlaceholder_ && row == placeholderRow_; }

    QStringList titles;
    QStringList artist;
    QStringList urlLink;
    QStringList duration;

private:
    bool hasPlaceholder_ = false;
    int placeholderRow_ = -1;
};
