/*
 * Keeps the four row lists in step and tracks at most one placeholder row by its index.
 */
#include "catalogue/SearchResultRows.h"

#include <QCoreApplication>

void SearchResultRows::clear()
{
    titles.clear();
    artist.clear();
    urlLink.clear();
    duration.clear();
    hasPlaceholder_ = false;
    placeholderRow_ = -1;
}

void SearchResultRows::append(const QString &title, const QString &artistName, const QString &url,
                              const QString &playTime)
{
    titles << title;
    artist << artistName;
    urlLink << url;
    duration << playTime;
}

void SearchResultRows::appendPlaceholder()
{
    // Removing any earlier placeholder first keeps it to one. Its index is then the count: with 3
    // rows it becomes row 3.
    removePlaceholder();
    placeholderRow_ = count();
    hasPlaceholder_ = true;
    append(QCoreApplication::translate("SearchViewController", "No Results"),
           QCoreApplication::translate("SearchViewController", "Please try again."), QString(), QString());
}

void SearchResultRows::removePlaceholder()
{
    if (!hasPlaceholder_)
        return;
    // The same index is removed from all four lists, so rows after the placeholder move up by one.
    titles.removeAt(placeholderRow_);
    artist.removeAt(placeholderRow_);
    urlLink.removeAt(placeholderRow_);
    duration.removeAt(placeholderRow_);
    hasPlaceholder_ = false;
    placeholderRow_ = -1;
}
