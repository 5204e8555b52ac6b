#pragma once

#include "catalogue/AlbumPageGeometry.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QUrl;

namespace net {
class ImageLoader;
}
namespace ui {
class Label;
}

// The head of an album page, back to front: the blurred cover (reaching above the header, so only
// its lower part shows), the cover, the album's four texts in white and a band in one of the
// cover's colours along the lower edge. The blurred cover and the band span the header's width;
// the texts are cut with an ellipsis where the header ends.
class AlbumPageHeaderView : public QWidget {
    Q_OBJECT
public:
    // The cover comes through the given loader, which outlives the header.
    AlbumPageHeaderView(net::ImageLoader &images, const AlbumPageGeometry &geometry, QWidget *parent = nullptr);
    ~AlbumPageHeaderView() override;

    void setTexts(const QString &album, const QString &artist, const QString &genre, const QString &releaseDate);
    // The cover through the image loader, the placeholder until it has loaded.
    void loadCover(const QUrl &url);
    void setBlurredCover(const QImage &blurred);
    void setBandColor(const QColor &color);

    const QImage &blurredCover() const { return blurred_; }
    QColor bandColor() const { return bandColor_; }
    // Where the blurred cover is drawn, in header coordinates.
    QRect blurredCoverFrame() const;
    QRect bandFrame() const;
    QLabel *coverView() const { return cover_; }
    ui::Label *albumLabel() const { return album_; }
    ui::Label *artistLabel() const { return artist_; }
    ui::Label *genreLabel() const { return genre_; }
    ui::Label *releaseLabel() const { return release_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ui::Label *makeLabel(const AlbumPageGeometry::Text &text);
    void placeLabels();

    net::ImageLoader &images_;
    AlbumPageGeometry geometry_;
    QImage blurred_;
    QColor bandColor_;
    QLabel *cover_;
    ui::Label *album_;
    ui::Label *artist_;
    ui::Label *genre_;
    ui::Label *release_;
};
