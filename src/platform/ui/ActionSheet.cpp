#include "ui/ActionSheet.h"

#include "ui/ActionSheetDelegate.h"
#include "ui/DialogOverlay.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {

namespace {

constexpr qreal margin = 8;
constexpr qreal widestSheet = 400;
constexpr qreal buttonHeight = 57;
constexpr qreal titlePadding = 14;
const QColor destructiveColor(255, 59, 48);
const QColor titleColor(143, 142, 148);

class SheetPanel : public DialogOverlay {
public:
    SheetPanel(QWidget *host, std::vector<Button> buttons, QString title)
        : DialogOverlay(host, std::move(buttons)), title_(std::move(title))
    {
        setObjectName(QStringLiteral("ActionSheet"));
    }

protected:
    void layoutPanel(const QSize &size) override
    {
        const qreal width = std::min(widestSheet, size.width() - 2 * margin);
        const qreal left = (size.width() - width) / 2;
        titleHeight_ = 0;
        if (!title_.isEmpty()) {
            const QRectF text = QFontMetricsF(pixelFont(13, false))
                                    .boundingRect(QRectF(0, 0, width - 2 * titlePadding, 100000),
                                                  Qt::TextWordWrap | Qt::AlignHCenter, title_);
            titleHeight_ = std::max(44.0, text.height() + 2 * titlePadding);
        }
        auto &buttons = mutableButtons();
        const auto cancel = std::find_if(buttons.begin(), buttons.end(),
                                         [](const Button &b) { return b.role == Role::Cancel; });
        const qreal choices = static_cast<qreal>(buttons.size()) - (cancel != buttons.end() ? 1 : 0);
        groupHeight_ = titleHeight_ + choices * buttonHeight;
        const qreal cancelBlock = cancel != buttons.end() ? margin + buttonHeight : 0;
        const qreal total = groupHeight_ + cancelBlock;
        const qreal top = size.height() - margin - total;
        setPanelRect(QRectF(left, top, width, total));

        qreal y = top + titleHeight_;
        for (auto &button : buttons) {
            if (button.role == Role::Cancel)
                continue;
            button.rect = QRectF(left, y, width, buttonHeight);
            y += buttonHeight;
        }
        if (cancel != buttons.end())
            cancel->rect = QRectF(left, top + groupHeight_ + margin, width, buttonHeight);
    }

    void paintPanel(QPainter &painter) override
    {
        const QRectF panel = panelRect();
        painter.save();
        painter.translate(0, (1.0 - appearance()) * (panel.height() + margin));

        const QRectF group(panel.left(), panel.top(), panel.width(), groupHeight_);
        QPainterPath groupShape;
        groupShape.addRoundedRect(group, cornerRadius, cornerRadius);
        painter.fillPath(groupShape, panelColor());
        if (titleHeight_ > 0) {
            painter.setPen(titleColor);
            painter.setFont(pixelFont(13, false));
            painter.drawText(QRectF(group.left() + titlePadding, group.top(), group.width() - 2 * titlePadding,
                                    titleHeight_),
                             Qt::AlignCenter | Qt::TextWordWrap, title_);
        }
        const auto &buttons = this->buttons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Button &button = buttons[i];
            const int index = static_cast<int>(i);
            QPainterPath shape;
            if (button.role == Role::Cancel) {
                shape.addRoundedRect(button.rect, cornerRadius, cornerRadius);
                painter.fillPath(shape, panelColor());
            } else {
                shape.addRect(button.rect);
                shape = shape.intersected(groupShape);
                if (button.rect.top() > group.top() + 0.5)
                    painter.fillRect(QRectF(button.rect.left(), button.rect.top(), button.rect.width(), 1), lineColor());
            }
            if (const QColor shade = buttonShade(index); shade.isValid())
                painter.fillPath(shape, shade);
            painter.setFont(pixelFont(20, button.role == Role::Cancel));
            painter.setPen(button.role == Role::Destructive ? destructiveColor : tintColor());
            paintButtonTitle(painter, index, 12, cornerRadius - 3);
        }
        painter.restore();
    }

private:
    QString title_;
    qreal titleHeight_ = 0;
    qreal groupHeight_ = 0;
};

} // namespace

namespace {

QStringList sheetButtons(const QString &cancel, const QString &destructive, const QStringList &others)
{
    QStringList titles;
    if (!destructive.isEmpty())
        titles << destructive;
    titles << others;
    if (!cancel.isEmpty())
        titles << cancel;
    return titles;
}

} // namespace

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : Dialog(title, sheetButtons(cancelButtonTitle, destructiveButtonTitle, otherButtonTitles),
             cancelButtonTitle.isEmpty()
                 ? -1
                 : static_cast<int>(otherButtonTitles.size()) + (destructiveButtonTitle.isEmpty() ? 0 : 1),
             destructiveButtonTitle.isEmpty() ? -1 : 0),
      destructiveIndex_(destructiveButtonTitle.isEmpty() ? -1 : 0)
{
    delegate_.reset(delegate);
}

ActionSheet::~ActionSheet() = default;

ActionSheet *ActionSheet::showInView(std::unique_ptr<ActionSheet> sheet, QWidget *view)
{
    return keepAndPresent(std::move(sheet), view);
}

int ActionSheet::firstOtherButtonIndex() const
{
    const int first = destructiveIndex_ >= 0 ? 1 : 0;
    return first < numberOfButtons() && first != cancelButtonIndex() ? first : -1;
}

DialogOverlay *ActionSheet::makeOverlay(QWidget *host, std::vector<DialogOverlay::Button> buttons)
{
    return new SheetPanel(host, std::move(buttons), title());
}

void ActionSheet::tellClicked(int index)
{
    if (ActionSheetDelegate *delegate = delegate_.get())
        delegate->actionSheetClickedButton(*this, index);
}

void ActionSheet::tellWillDismiss(int index)
{
    if (ActionSheetDelegate *delegate = delegate_.get())
        delegate->actionSheetWillDismiss(*this, index);
}

} // namespace ui
