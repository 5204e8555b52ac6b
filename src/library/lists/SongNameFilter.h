#pragma once

#include <QString>

#include <vector>

namespace store {
class FetchedResultsController;
}

// Finds the rows of a name-sorted song list whose names begin with a typed text: the first
// characters of the name, as many as the text has (counted in UTF-16 units), equal the text when
// case and accents are ignored. A name shorter than the text never matches; an empty text matches
// every row. The names are read and folded once per state of the list, so a keystroke only compares.
class SongNameFilter {
public:
    static bool matches(const QString &name, const QString &text);

    // Forgets the names; the next search reads them again from the list.
    void invalidate() { built_ = false; }
    // Reads the names now, so that the first keystroke only compares.
    void prepare(const store::FetchedResultsController &list);
    // The rows of the list whose names match, in list order.
    std::vector<int> search(const store::FetchedResultsController &list, const QString &text);

private:
    struct Entry {
        QString name;
        QString folded; // the whole name folded; its prefixes are the folded prefixes when `simple`
        bool simple = true;
    };
    void build(const store::FetchedResultsController &list);

    std::vector<Entry> entries_;
    bool built_ = false;
};
