#pragma once

#include "ui/TableViewCell.h"

class PictureView;
namespace ui {
class Label;
}

// An artist row, 100 points high: the picture on the left, the name and the album and song counts
// beside it.
class LibraryArtistCell : public ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr qreal rowHeight = 100;

    explicit LibraryArtistCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    ui::Label *artistLabel() const { return artistLabel_; }
    ui::Label *contentsLabel() const { return contentsLabel_; }
    PictureView *profileImage() const { return profileImage_; }

    // The counts text as given; the label draws it without its control characters.
    QString contentsText() const { return contentsText_; }
    void setContentsText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ui::Label *artistLabel_;
    ui::Label *contentsLabel_;
    PictureView *profileImage_;
    QString contentsText_;
};
