#pragma once

#include <QSize>
#include <QWidget>

namespace ui {

// A block drawn for one width (a phone-width footer, a row of buttons with literal frames) inside
// a parent of any width. Children go into content(), placed in the block's own coordinates; the
// block itself takes whatever width its parent gives it and keeps the content centred in it, so a
// wide window shows the block in the middle rather than on the left. Its height is the design
// height. The window's minimum size keeps every parent at least as wide as the phone layout.
class FixedWidthBlock : public QWidget {
    Q_OBJECT
public:
    explicit FixedWidthBlock(QSize designSize, QWidget *parent = nullptr);

    // Where the children go; always designSize large.
    QWidget *content() const { return content_; }
    QSize designSize() const { return designSize_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void centreContent();

    QSize designSize_;
    QWidget *content_;
};

} // namespace ui
