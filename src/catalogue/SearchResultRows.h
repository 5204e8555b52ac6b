#pragma once

#include <QString>
#include <QStringList>

// The rows of a song search as four parallel lists (title, artist, file URL, play time), one
// entry per row, the same index across lists. A failed catalogue search shows one placeholder row,
// "No Results" / "Please try again.", which offers nothing (it has no file to download or play) and
// stays where it is when the site's hits are appended after it.
class SearchResultRows {
public:
    int count() const { return int(titles.size()); }
    bool isEmpty() const { return titles.isEmpty(); }
    void clear();
    void append(const QString &title, const QString &artist, const QString &url, const QString &duration);
    // Appends the placeholder row; one that was already there goes first.
    void appendPlaceholder();
    bool isPlaceholder(int row) const { return hasPlaceholder_ && row == placeholderRow_; }

    QStringList titles;
    QStringList artist;
    QStringList urlLink;
    QStringList duration;

private:
    void removePlaceholder();

    bool hasPlaceholder_ = false;
    int placeholderRow_ = -1;
};
