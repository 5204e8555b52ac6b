#pragma once

#include <QPointer>
#include <QWidget>

class Album;
class PictureView;
class SpinningDiscView;
class QPropertyAnimation;
namespace ui {
class Button;
class Label;
} // namespace ui

// The head of one album's song list, 260 points high: the blurred cover fills the back, the cover
// sits over a turning disc, the album's and the artist's names below it. Clicking the cover slides
// the disc out from behind it over 40 seconds; clicking again sends it back. The 320-point block
// stays centred in a wider list.
class AlbumHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 260;
    static constexpr int blockWidth = 320;

    explicit AlbumHeaderView(const Album &album, QWidget *parent = nullptr);
    ~AlbumHeaderView() override;

    PictureView *background() const { return background_; }
    PictureView *albumView() const { return albumView_; }
    SpinningDiscView *disc() const { return disc_; }
    ui::Button *discButton() const { return button_; }
    ui::Label *albumLabel() const { return albumLabel_; }
    ui::Label *artistLabel() const { return artistLabel_; }
    // Dark grey when the album has the placeholder cover; invalid otherwise.
    QColor backgroundColor() const { return backgroundColor_; }

    // Slides the disc out from behind the cover, or back when it is out or on its way.
    void moveDisc();
    // Where the disc is headed: its frame at rest or the one its slide ends at.
    QRect discTarget() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int blockLeft() const;
    QRect coverFrame() const;

    QColor backgroundColor_;
    PictureView *background_;
    SpinningDiscView *disc_;
    PictureView *albumView_;
    ui::Button *button_;
    ui::Label *albumLabel_;
    ui::Label *artistLabel_;
    QPointer<QPropertyAnimation> slide_;
    bool discOut_ = false;
};
