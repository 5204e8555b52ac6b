#pragma once

#include "catalogue/AlbumViewController.h"

// The album page that the pad home opens: the same page with the pad geometry (a 260-point
// header, a 200-point cover, larger texts and 65-point rows).
class iPad_AlbumViewController : public AlbumViewController {
    Q_OBJECT
public:
    explicit iPad_AlbumViewController(AppServices &services, QObject *parent = nullptr)
        : AlbumViewController(services, AlbumPageGeometry::pad(), parent)
    {
    }
};
