/*
 * Lays out an artist page's header at fixed points inside a phone-width block, with a blurred
 * picture behind it that is scaled to cover the full width and cropped to its middle. The name and
 * biography setters fit their text before it reaches the labels and keep the full text for the
 * getters: the name in the label's tool tip, the biography in biographyText_. Each resize puts the
 * block, the border strip and the picture back across the new width.
 */
#include "catalogue/ArtistHeaderView.h"

#include "ui/FixedWidthBlock.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/RoundImageView.h"

#include <QLabel>
#include <QFontMetrics>

namespace {

// The block's width in points; the name's and the biography's widths are derived from it.
constexpr int blockWidth = 320;
// The smallest pixel size setName shrinks a long name to before it elides the rest.
constexpr int minimumNameSize = 13;
const QColor headerGrey = QColor::fromRgbF(0.949f, 0.949f, 0.949f);

} // namespace

ArtistHeaderView::ArtistHeaderView(QWidget *parent)
    : QWidget(parent), picture_(new QLabel(this)),
      border_(new QLabel(this)), block_(new ui::FixedWidthBlock(QSize(blockWidth, height), this)),
      profile_(new ui::RoundImageView(block_->content())), name_(new QLabel(block_->content())),
      biography_(new QLabel(block_->content()))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, headerGrey);
    setPalette(palette);
    resize(320, height);

    picture_->setScaledContents(false);
    picture_->setAlignment(Qt::AlignCenter);

    border_->setPixmap(QPixmap::fromImage(ui::Image::named(QStringLiteral("featuredborder copy")).image()));
    // Stretched to the full-width strip that resizeEvent places under the block.
    border_->setScaledContents(true);

    // The name label is 320 - 145 - 5 = 170 points wide.
    name_->setGeometry(145, 170, blockWidth - 145 - 5, 35);
    name_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue-Bold"), 20));
    name_->setStyleSheet(QStringLiteral("color: #404040; background: transparent;"));
    name_->setAlignment(Qt::AlignCenter);

    // The biography reads as part of the header: no frame, no scrolling, cut where the header ends.
    biography_->setGeometry(15, 210, blockWidth - 30, 80);
    biography_->setWordWrap(true);
    biography_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    biography_->setStyleSheet(QStringLiteral("color: #303030; background: transparent;"));
    biography_->setFont(ui::Font::systemFont(13));

    profile_->setGeometry(15, 20, 175, 175);
    profile_->setBorder(Qt::white, 3);
    profile_->setImage(ui::Image::named(QStringLiteral("album-placeholder.png")).image());
    // raise keeps the round picture above its sibling labels in the block.
    profile_->raise();
}

void ArtistHeaderView::setName(const QString &name)
{
    // Long names get a smaller type, down to a floor, and are cut with an ellipsis below it.
    QFont font = ui::Font::named(QStringLiteral("HelveticaNeue-Bold"), 20);
    // Four points of slack inside the label, so the 170-point label lets the text use 166. Each
    // loop step takes one pixel off: a name 200 points wide at size 20 shrinks until it fits in
    // 166 or the size reaches 13, and whatever still overflows is elided.
    const int room = name_->width() - 4;
    while (font.pixelSize() > minimumNameSize && QFontMetricsF(font).horizontalAdvance(name) > room)
        font.setPixelSize(font.pixelSize() - 1);
    name_->setFont(font);
    name_->setText(QFontMetrics(font).elidedText(name, Qt::ElideRight, room));
    // The tool tip keeps the whole name, and name() reads it back, since the label's text may be
    // elided.
    name_->setToolTip(name);
}

void ArtistHeaderView::setBiography(const QString &biography)
{
    biographyText_ = biography;
    // The header shows a few lines of it; laying out megabytes at every paint would hold the window.
    const auto head = [&biography](qsizetype length) {
        // Example: a 1500-character biography shows its first 1000 characters plus the ellipsis,
        // while the tool tip holds all 1500.
        return biography.size() <= length ? biography : biography.left(length) + QChar(0x2026);
    };
    biography_->setText(head(shownBiographyLength));
    biography_->setToolTip(head(toolTipBiographyLength));
}

void ArtistHeaderView::setBlurredPicture(const QImage &picture)
{
    blurred_ = picture;
    layoutPicture();
}

void ArtistHeaderView::setProfilePicture(const QImage &picture)
{
    profile_->setImage(picture);
}

QString ArtistHeaderView::name() const
{
    return name_->toolTip();
}

QString ArtistHeaderView::biography() const
{
    return biographyText_;
}

QString ArtistHeaderView::shownBiography() const
{
    return biography_->text();
}

QImage ArtistHeaderView::profilePicture() const
{
    return profile_->image();
}

void ArtistHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The block takes the whole width and the fixed 290-point height; the border strip lies across
    // it at 200 to 220.
    block_->setGeometry(0, 0, width(), height);
    border_->setGeometry(0, 200, width(), 20);
    layoutPicture();
}

void ArtistHeaderView::layoutPicture()
{
    // The picture starts 80 points above the header, so its top is out of sight.
    const QRect frame(0, -80, width(), 250);
    // Only the lower 170 of the frame's 250 points fall inside the header.
    picture_->setGeometry(frame);
    // lower keeps the picture behind the block and the border strip.
    picture_->lower();
    // With no picture set, the label is emptied rather than left with an old pixmap.
    if (blurred_.isNull()) {
        picture_->clear();
        return;
    }
    // Expanding covers the frame in both directions. For example, a 400x400 picture at width 320
    // becomes 320x320, and the middle crop starts 35 points down to keep 320x250.
    const QImage filled = blurred_.scaled(frame.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((filled.width() - frame.width()) / 2, (filled.height() - frame.height()) / 2, frame.width(),
                       frame.height());
    picture_->setPixmap(QPixmap::fromImage(filled.copy(middle)));
}
