/*
 * Builds an album's header: a blurred background, the cover with a spinning disc behind it, and
 * the album and artist names, all in a block of blockWidth centred across the width. A button over
 * the cover slides the disc out to a fixed offset and back by animating its geometry. resizeEvent
 * cuts any slide short and snaps every child to its place. paintEvent lays a dark ground under the
 * white names.
 */
#include "library/lists/AlbumHeaderView.h"

#include "library/lists/PictureView.h"
#include "library/lists/SpinningDiscView.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"

#include "foundation/Log.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QBuffer>
#include <QPainter>
#include <QPropertyAnimation>

namespace {
// kDiscOut sits 5 left and 10 up of kCover and has the same size; both are offsets from the
// block's left edge.
const QRect kCover(95, 60, 130, 130);
const QRect kDiscOut(90, 50, 130, 130);
constexpr int kSlideMilliseconds = 40 * 1000;

QImage imageFrom(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

// Whether the cover bytes are the placeholder the import stores for a file without a picture.
bool isPlaceholderCover(const QByteArray &bytes)
{
    // Built once, on first use, by encoding the UnknownAlbum image as PNG; cover bytes match only
    // when they are exactly this encoding.
    static const QByteArray placeholder = [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ui::Image::named(QStringLiteral("UnknownAlbum")).image().save(&buffer, "PNG");
        return png;
    }();
    return !bytes.isEmpty() && bytes == placeholder;
}

ui::Label *makeLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new ui::Label(text, parent);
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setTextAlignment(Qt::AlignHCenter);
    return label;
}
} // namespace

AlbumHeaderView::AlbumHeaderView(const Album &album, QWidget *parent)
    : QWidget(parent)
    , background_(new PictureView(this))
    , disc_(new SpinningDiscView(ui::Image::named(QStringLiteral("spinDisc")).image(), this))
    , albumView_(new PictureView(this))
    , button_(new ui::Button(ui::Button::Type::System, this))
{
    const QByteArray cover = album.albumArt();
    if (isPlaceholderCover(cover))
        backgroundColor_ = Qt::darkGray;
    background_->setImage(imageFrom(album.blurriedImage()));
    albumView_->setImage(imageFrom(cover));
    button_->setAccessibleName(tr("Disc"));
    button_->setToolTip(tr("Slide the disc out"));
    connect(button_, &ui::Button::touchUpInside, this, &AlbumHeaderView::moveDisc);
    const Artist *artist = album.artist();
    albumLabel_ = makeLabel(album.name(), ui::Font::named(QStringLiteral("HelveticaNeue-Bold"), 19), this);
    artistLabel_ = makeLabel(artist ? artist->name() : QString(), ui::Font::named(QStringLiteral("HelveticaNeue"), 17),
                             this);
    setMinimumHeight(headerHeight);
    resize(blockWidth, headerHeight);
}

AlbumHeaderView::~AlbumHeaderView() = default;

int AlbumHeaderView::blockLeft() const
{
    // If the width is 100 more than blockWidth, left is 50; a view narrower than the block clamps
    // to 0, so the block starts at the edge.
    return std::max(0, (width() - blockWidth) / 2);
}

QRect AlbumHeaderView::coverFrame() const
{
    return kCover.translated(blockLeft(), 0);
}

QRect AlbumHeaderView::discTarget() const
{
    return (discOut_ ? kDiscOut : kCover).translated(blockLeft(), 0);
}

void AlbumHeaderView::moveDisc()
{
    // Out only from rest behind the cover; from anywhere else (out, or sliding) back to it.
    discOut_ = !discOut_ && disc_->geometry() == coverFrame();
    // Stopping a running slide leaves the disc where it stands. The new animation sets no start
    // value, so it slides on from there.
    if (slide_)
        slide_->stop();
    auto *slide = new QPropertyAnimation(disc_, "geometry", this);
    slide->setDuration(kSlideMilliseconds);
    slide->setEndValue(discTarget());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    slide_ = slide;
    foundation::Log::write(QStringLiteral("Button Pressed!"));
}

void AlbumHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int left = blockLeft();
    background_->setGeometry(0, 0, width(), headerHeight);
    // The block's left edge may have moved, so the disc jumps straight to its target instead of
    // finishing a slide aimed at the old place.
    if (slide_)
        slide_->stop();
    disc_->setGeometry(discTarget());
    albumView_->setGeometry(coverFrame());
    button_->setGeometry(coverFrame());
    // The cover ends at y 190, so the names start below it; the artist label begins 10 pixels
    // inside the album label's height.
    albumLabel_->setGeometry(left, 200, blockWidth, 35);
    artistLabel_->setGeometry(left, 225, blockWidth, 27);
}

void AlbumHeaderView::paintEvent(QPaintEvent *)
{
    // White names need a dark ground even where the album has no blurred cover.
    if (backgroundColor_.isValid() || background_->image().isNull())
        QPainter(this).fillRect(rect(), Qt::darkGray);
}
