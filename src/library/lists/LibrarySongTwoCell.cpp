/*
 * Lays out a one-line song row by hand, recomputed on each resize: a right-aligned track number in
 * a fixed column at the left, the title in the middle and a right-aligned duration near the right
 * edge.
 */
#include "library/lists/LibrarySongTwoCell.h"

#include "ui/Font.h"
#include "ui/Label.h"

namespace {
constexpr int kTrackWidth = 34;
constexpr int kDurationWidth = 64;
constexpr int kGap = 8;
} // namespace

LibrarySongTwoCell::LibrarySongTwoCell(const QString &reuseIdentifier, QWidget *parent)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier, parent)
    , trackLabel_(new ui::Label(contentView()))
    , songLabel_(new ui::Label(contentView()))
    , durationLabel_(new ui::Label(contentView()))
{
    trackLabel_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 15));
    trackLabel_->setTextColor(QColor(142, 142, 147));
    trackLabel_->setTextAlignment(Qt::AlignRight);
    songLabel_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 16));
    durationLabel_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 14));
    durationLabel_->setTextColor(QColor(142, 142, 147));
    durationLabel_->setTextAlignment(Qt::AlignRight);
}

void LibrarySongTwoCell::resizeEvent(QResizeEvent *event)
{
    ui::TableViewCell::resizeEvent(event);
    const int width = contentView()->width();
    const int height = contentView()->height();
    trackLabel_->setGeometry(0, 0, kTrackWidth, height);
    // At width 320 the duration starts at 240, is 64 wide and ends 16 from the edge, and the title
    // runs from 50 to 232, 182 wide. At width 100 the duration is clamped to start at 42 and the
    // title width falls to 0.
    const int durationLeft = std::max(kTrackWidth + kGap, width - kDurationWidth - kGap * 2);
    durationLabel_->setGeometry(durationLeft, 0, width - kGap * 2 - durationLeft, height);
    const int songLeft = kTrackWidth + kGap * 2;
    songLabel_->setGeometry(songLeft, 0, std::max(0, durationLeft - kGap - songLeft), height);
}
