#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
namespace ui {
class FixedWidthBlock;
class RoundImageView;
} // namespace ui

// The top of an artist's page, 290 points high: a blurred picture across the whole width behind a
// phone-width block that holds the round profile picture, the name, the border strip and the
// biography. The block stays centred however wide the page is.
class ArtistHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 290;
    // The most of a biography the header lays out, and its tool tip; the rest is cut with "…".
    static constexpr qsizetype shownBiographyLength = 1000;
    static constexpr qsizetype toolTipBiographyLength = 4000;

    explicit ArtistHeaderView(QWidget *parent = nullptr);

    void setName(const QString &name);
    void setBiography(const QString &biography);
    void setBlurredPicture(const QImage &picture);
    void setProfilePicture(const QImage &picture);

    QString name() const;
    // The whole biography, and the part of it the header shows.
    QString biography() const;
    QString shownBiography() const;
    QImage blurredPicture() const { return blurred_; }
    QImage profilePicture() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPicture();

    QLabel *picture_;
    QLabel *border_; // across the whole width, under the block
    ui::FixedWidthBlock *block_;
    ui::RoundImageView *profile_;
    QLabel *name_;
    QLabel *biography_;
    QImage blurred_;
    QString biographyText_;
};
