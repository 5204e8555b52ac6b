#pragma once

#include "ui/SegmentedContainer.h"

// The "Featured"/"Top Charts" screen: the home screen and the charts, one at a time.
class MainSegmentedView : public ui::SegmentedContainer {
    Q_OBJECT
public:
    explicit MainSegmentedView(QObject *parent = nullptr);

    void viewDidLoad() override;
};
