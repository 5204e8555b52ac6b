#pragma once

#include "ui/SegmentedContainer.h"

// The "Title"/"Album Search" screen: the song search and the album search, one at a time.
class SearchSegmentedController : public ui::SegmentedContainer {
    Q_OBJECT
public:
    explicit SearchSegmentedController(QObject *parent = nullptr);

    void viewDidLoad() override;
};
