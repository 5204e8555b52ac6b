#include "ui/FixedWidthBlock.h"

namespace ui {

FixedWidthBlock::FixedWidthBlock(QSize designSize, QWidget *parent)
    : QWidget(parent), designSize_(designSize), content_(new QWidget(this))
{
    content_->setObjectName(QStringLiteral("FixedWidthBlockContent"));
    content_->resize(designSize_);
    resize(designSize_);
}

QSize FixedWidthBlock::sizeHint() const
{
    return designSize_;
}

QSize FixedWidthBlock::minimumSizeHint() const
{
    return designSize_;
}

void FixedWidthBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centreContent();
}

void FixedWidthBlock::centreContent()
{
    // Centred on the block's middle even when the block is narrower, so both edges lose alike.
    content_->move((width() - designSize_.width()) / 2, 0);
}

} // namespace ui
