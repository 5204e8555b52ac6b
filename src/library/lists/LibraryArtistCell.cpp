/*
 * Builds the artist row by hand: a picture square at the left and two labels to its right, placed
 * again on each resize. The counts label draws its text without control characters, while the cell
 * keeps the text as it was given.
 */
#include "library/lists/LibraryArtistCell.h"

#include "library/lists/PictureView.h"

#include "ui/Font.h"
#include "ui/Label.h"

namespace {
constexpr int kPictureSide = 100;
constexpr int kTextLeft = 108;

// Drops characters of category Cc, such as the backspaces that libraryCounts::framed puts around
// numbers, so "\b3\b albums" shows as "3 albums".
QString withoutControlCharacters(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            shown.append(c);
    }
    return shown;
}
} // namespace

LibraryArtistCell::LibraryArtistCell(const QString &reuseIdentifier, QWidget *parent)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier, parent)
    , artistLabel_(new ui::Label(contentView()))
    , contentsLabel_(new ui::Label(contentView()))
    , profileImage_(new PictureView(contentView()))
{
    artistLabel_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue-Bold"), 18));
    contentsLabel_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 14));
    contentsLabel_->setTextColor(QColor(128, 128, 128));
    profileImage_->setMargin(10);
}

void LibraryArtistCell::setContentsText(const QString &text)
{
    contentsText_ = text;
    contentsLabel_->setText(withoutControlCharacters(text));
}

void LibraryArtistCell::resizeEvent(QResizeEvent *event)
{
    ui::TableViewCell::resizeEvent(event);
    const int width = contentView()->width();
    // The text runs from x 108 to 8 short of the right edge, so a 320-wide cell gives 204 and a
    // cell narrower than 116 gives 0.
    const int textWidth = std::max(0, width - kTextLeft - 8);
    profileImage_->setGeometry(0, 0, kPictureSide, std::min(kPictureSide, contentView()->height()));
    artistLabel_->setGeometry(kTextLeft, 26, textWidth, 26);
    contentsLabel_->setGeometry(kTextLeft, 54, textWidth, 20);
}
