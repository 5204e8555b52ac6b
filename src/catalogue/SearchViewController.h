#pragma once

#include "catalogue/TrackMetadata.h"

#include "ui/ViewController.h"

#include <QString>

#include <optional>

// The song search: a term goes to the catalogue's song search, each hit is listed with its title,
// artist and play time, and a hit can be previewed as a stream or handed to the download list.
// The application delegate keeps one shared instance; album pages and the song chart push new
// ones opened with a term ("Track - Artist"), with or without the track's tags.
class SearchViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit SearchViewController(QObject *parent = nullptr);
    ~SearchViewController() override;

    // A new screen that searches for the term at once ("%20" read as a space).
    static std::unique_ptr<SearchViewController> initWithSearch(const QString &term);
    // The same, and a download from it carries the track's tags while "searchAssume" is on.
    static std::unique_ptr<SearchViewController> initWithSearch(const QString &term, const TrackMetadata &metadata);

    const std::optional<TrackMetadata> &metaData() const { return metaData_; }

    void viewDidLoad() override;

private:
    std::optional<TrackMetadata> metaData_;
};
