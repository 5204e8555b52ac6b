#pragma once

#include <QString>

namespace ui {

class SearchBar;

// What a search bar tells the screen that uses it. Every method is optional.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    // The field took the keyboard focus.
    virtual void searchBarTextDidBeginEditing(SearchBar &searchBar);
    virtual void searchBarTextDidChange(SearchBar &searchBar, const QString &text);
    // Enter in the field.
    virtual void searchBarSearchButtonClicked(SearchBar &searchBar);
    // The "Cancel" button, or Escape in the field.
    virtual void searchBarCancelButtonClicked(SearchBar &searchBar);
};

inline void SearchBarDelegate::searchBarTextDidBeginEditing(SearchBar &) {}
inline void SearchBarDelegate::searchBarTextDidChange(SearchBar &, const QString &) {}
inline void SearchBarDelegate::searchBarSearchButtonClicked(SearchBar &) {}
inline void SearchBarDelegate::searchBarCancelButtonClicked(SearchBar &) {}

} // namespace ui
