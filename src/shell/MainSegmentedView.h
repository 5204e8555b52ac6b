#pragma once

#include "ui/SegmentedContainer.h"

#include <QPointer>

// The "Featured"/"Top Charts" screen: the home screen and the charts, one at a time. It borrows
// both screens, which outlive it.
class MainSegmentedView : public ui::SegmentedContainer {
    Q_OBJECT
public:
    MainSegmentedView(ui::ViewController *featured, ui::ViewController *topCharts, QObject *parent = nullptr);

    void viewDidLoad() override;

private:
    QPointer<ui::ViewController> featured_;
    QPointer<ui::ViewController> topCharts_;
};
