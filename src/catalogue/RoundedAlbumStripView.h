#pragma once

#include "catalogue/AlbumStrip.h"

// The strip of wide covers with rounded corners and no text.
class RoundedAlbumStripView : public AlbumStrip {
    Q_OBJECT
public:
    explicit RoundedAlbumStripView(net::ImageLoader &images, QWidget *parent = nullptr);

protected:
    qreal layOutItem(const AlbumStripItem &item, ui::Button *button) override;
};
