/*
 * Shows an album page's header as a widget. The constructor builds the cover label and four white
 * text labels from the geometry. The setters store the blurred cover and the band colour and ask
 * for a repaint, and paintEvent draws both behind the child labels. Each resize narrows the labels
 * so they end 10 points short of the right edge. The cover itself goes through the image loader,
 * given the URL and the placeholder image.
 */
#include "catalogue/AlbumPageHeaderView.h"

#include "net/ImageLoader.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>

namespace {
constexpr int rightMargin = 10;
}

AlbumPageHeaderView::AlbumPageHeaderView(net::ImageLoader &images, const AlbumPageGeometry &geometry, QWidget *parent)
    : QWidget(parent)
    , images_(images)
    , geometry_(geometry)
    , cover_(new QLabel(this))
    , album_(makeLabel(geometry.albumLabel))
    , artist_(makeLabel(geometry.artistLabel))
    , genre_(makeLabel(geometry.genreLabel))
    , release_(makeLabel(geometry.releaseLabel))
{
    // Starts 320 wide at the geometry's header height; a later resize re-places the labels.
    resize(320, geometry_.headerHeight);
    cover_->setGeometry(geometry_.cover);
    cover_->setScaledContents(true);
    cover_->setPixmap(QPixmap::fromImage(ui::Image::named(QStringLiteral("album-placeholder.png")).image()));
}

AlbumPageHeaderView::~AlbumPageHeaderView() = default;

ui::Label *AlbumPageHeaderView::makeLabel(const AlbumPageGeometry::Text &text)
{
    // The label is a child of the header, which owns and deletes it.
    auto *label = new ui::Label(this);
    label->setFont(text.font());
    label->setTextColor(Qt::white);
    label->setGeometry(text.frame);
    return label;
}

void AlbumPageHeaderView::setTexts(const QString &album, const QString &artist, const QString &genre,
                               const QString &releaseDate)
{
    album_->setText(album);
    artist_->setText(artist);
    genre_->setText(genre);
    release_->setText(releaseDate);
}

void AlbumPageHeaderView::loadCover(const QUrl &url)
{
    images_.setImage(cover_, url, ui::Image::named(QStringLiteral("album-placeholder.png")).image());
}

void AlbumPageHeaderView::setBlurredCover(const QImage &blurred)
{
    blurred_ = blurred;
    update();
}

void AlbumPageHeaderView::setBandColor(const QColor &color)
{
    bandColor_ = color;
    update();
}

QRect AlbumPageHeaderView::blurredCoverFrame() const
{
    // blurTop is negative, so part of the image sits above the header. On phone the rectangle runs
    // from y −110 to 160, and only its lower 160 points show.
    return QRect(0, geometry_.blurTop, width(), geometry_.blurHeight);
}

QRect AlbumPageHeaderView::bandFrame() const
{
    // On phone bandTop is 160 − 40 = 120, so the band fills y 120 to 160.
    return QRect(0, geometry_.bandTop(), width(), geometry_.bandHeight);
}

QSize AlbumPageHeaderView::sizeHint() const
{
    return QSize(320, geometry_.headerHeight);
}

void AlbumPageHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!blurred_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(blurredCoverFrame(), blurred_);
    } else {
        // Until the cover is in: a neutral ground the white texts stay readable on.
        painter.fillRect(rect(), QColor(72, 72, 76));
    }
    // A default QColor is invalid, so no band is drawn until setBandColor gives a valid one.
    if (bandColor_.isValid())
        painter.fillRect(bandFrame(), bandColor_);
}

void AlbumPageHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLabels();
}

void AlbumPageHeaderView::placeLabels()
{
    const std::pair<ui::Label *, const AlbumPageGeometry::Text *> labels[] = {
        {album_, &geometry_.albumLabel},
        {artist_, &geometry_.artistLabel},
        {genre_, &geometry_.genreLabel},
        {release_, &geometry_.releaseLabel},
    };
    for (const auto &[label, text] : labels) {
        QRect frame = text->frame;
        // The width is clamped between 0 and the geometry's width. The phone album label at x 120
        // in a 320-wide header gets 320 − 10 − 120 = 190. At 800 wide it gets its full 500, and in
        // a header narrower than 130 it gets 0.
        frame.setWidth(qBound(0, width() - rightMargin - frame.x(), frame.width()));
        label->setGeometry(frame);
    }
}
