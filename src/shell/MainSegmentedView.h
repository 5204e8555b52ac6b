#pragma once

#include "ui/SegmentedContainer.h"

#include <QPointer>

namespace services {
class SkinManager;
}

// The "Featured"/"Top Charts" screen: the home screen and the charts, one at a time. It borrows
// both screens and the skin manager, which outlive it.
class MainSegmentedView : public ui::SegmentedContainer {
    Q_OBJECT
public:
    MainSegmentedView(ui::ViewController *featured, ui::ViewController *topCharts, const services::SkinManager &skins,
                      QObject *parent = nullptr);

    void viewDidLoad() override;

private:
    const services::SkinManager &skins_;
    QPointer<ui::ViewController> featured_;
    QPointer<ui::ViewController> topCharts_;
};
