#pragma once

#include "catalogue/AlbumStrip.h"

// The album strip: square covers with a title and an artist line under each.
class AlbumStripView : public AlbumStrip {
    Q_OBJECT
public:
    explicit AlbumStripView(net::ImageLoader &images, QWidget *parent = nullptr);

protected:
    qreal layOutItem(const AlbumStripItem &item, ui::Button *button) override;
};
