/*
 * Builds action sheets. The constructor orders the titles destructive, others, cancel, and gives
 * Dialog the matching cancel and destructive indexes. On showing, makeOverlay creates a SheetPanel
 * anchored to the host's bottom. Its layoutPanel stores the title, group and cancel heights, which
 * panelTexts and paintPanel read later, so layout has to run before painting. Clicks and dismissal
 * reach the delegate through tellClicked and tellWillDismiss.
 */
#include "ui/ActionSheet.h"

#include "ui/ActionSheetDelegate.h"
#include "ui/DialogOverlay.h"
#include "ui/WrappedText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

constexpr qreal margin = 8;
constexpr qreal widestSheet = 400;
constexpr qreal buttonHeight = 57;
constexpr qreal buttonInset = 12;
constexpr qreal titlePadding = 14;
constexpr qreal lowestTitle = 44;
const QColor destructiveColor(255, 59, 48);
const QColor titleColor(143, 142, 148);

class SheetPanel : public DialogOverlay {
public:
    SheetPanel(QWidget *host, std::vector<Button> buttons, QString title)
        : DialogOverlay(host, std::move(buttons)), title_(std::move(title))
    {
        setObjectName(QStringLiteral("ActionSheet"));
        for (Button &button : mutableButtons())
            button.font = pixelFont(20, button.role == Role::Cancel);
    }

protected:
    static QFont titleFont() { return pixelFont(13, false); }

    void layoutPanel(const QSize &size) override
    {
        // The width is capped at widestSheet with a margin on each side, and is never below 1. For
        // example, a 300-wide host gives width 284 and left 8.
        const qreal width = std::max<qreal>(1, std::min(widestSheet, size.width() - 2 * margin));
        const qreal left = (size.width() - width) / 2;
        titleTextHeight_ = title_.isEmpty() ? 0 : WrappedText(title_, titleFont(), width - 2 * titlePadding).height();
        // A title gets at least lowestTitle. For example, text 12 high plus 28 of padding gives
        // 40, which is raised to 44.
        titleHeight_ = title_.isEmpty() ? 0 : std::max(lowestTitle, titleTextHeight_ + 2 * titlePadding);
        auto &buttons = mutableButtons();
        std::vector<qreal> heights;
        for (const Button &button : buttons)
            heights.push_back(buttonHeightFor(button.title, button.font, width, buttonHeight));
        const auto cancel = std::find_if(buttons.begin(), buttons.end(),
                                         [](const Button &b) { return b.role == Role::Cancel; });
        // Only the first button with the cancel role forms the separate cancel block, and its
        // height is taken back out of the group.
        const qreal cancelHeight = cancel != buttons.end() ? heights[std::size_t(cancel - buttons.begin())] : 0;
        // For example, a title of 44 plus buttons of 57, 57 and a 57 cancel gives a group of 158.
        // Adding the 8 gap and the cancel gives a total of 223.
        groupHeight_ = titleHeight_ + std::accumulate(heights.cbegin(), heights.cend(), 0.0) - cancelHeight;
        const qreal cancelBlock = cancel != buttons.end() ? margin + cancelHeight : 0;
        const qreal total = groupHeight_ + cancelBlock;
        // The panel's foot sits one margin above the host's bottom edge.
        const qreal top = size.height() - margin - total;
        setPanelRect(QRectF(left, top, width, total));

        qreal y = top + titleHeight_;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].role == Role::Cancel)
                continue;
            buttons[i].rect = QRectF(left, y, width, heights[i]);
            y += heights[i];
        }
        // The cancel button sits on its own, one margin below the group.
        if (cancel != buttons.end())
            cancel->rect = QRectF(left, top + groupHeight_ + margin, width, cancelHeight);
    }

    QList<Text> panelTexts() const override
    {
        if (title_.isEmpty())
            return {};
        const QRectF panel = panelRect();
        return {{title_, titleFont(),
                 QRectF(panel.left() + titlePadding, panel.top() + (titleHeight_ - titleTextHeight_) / 2,
                        panel.width() - 2 * titlePadding, titleTextHeight_)}};
    }

    qreal buttonTitleInset() const override { return buttonInset; }

    void paintPanel(QPainter &painter) override
    {
        const QRectF panel = panelRect();
        painter.save();
        // As appearance goes from 0 to 1, the shift falls from height plus margin to 0, so the
        // sheet slides up from just below the host's bottom edge.
        painter.translate(0, (1.0 - appearance()) * (panel.height() + margin));

        const QRectF group(panel.left(), panel.top(), panel.width(), groupHeight_);
        QPainterPath groupShape;
        groupShape.addRoundedRect(group, cornerRadius, cornerRadius);
        painter.fillPath(groupShape, panelColor());
        if (titleHeight_ > 0) {
            painter.setPen(titleColor);
            painter.setFont(titleFont());
            // The title box comes from panelTexts, so the drawn title and the reported text
            // rectangle agree.
            const Text title = panelTexts().constFirst();
            WrappedText(title.text, title.font, title.box.width()).draw(painter, title.box.topLeft());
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
                // Clipping to the rounded group shape gives the first and last group buttons its
                // rounded corners when shaded.
                shape = shape.intersected(groupShape);
                // The half-pixel tolerance skips the separator for a button flush with the group
                // top, which happens when there is no title.
                if (button.rect.top() > group.top() + 0.5)
                    painter.fillRect(QRectF(button.rect.left(), button.rect.top(), button.rect.width(), 1), lineColor());
            }
            if (const QColor shade = buttonShade(index); shade.isValid())
                painter.fillPath(shape, shade);
            painter.setPen(button.role == Role::Destructive ? destructiveColor : tintColor());
            paintButtonTitle(painter, index, cornerRadius - 3);
        }
        painter.restore();
    }

private:
    QString title_;
    qreal titleTextHeight_ = 0;
    qreal titleHeight_ = 0;
    qreal groupHeight_ = 0;
};

} // namespace

namespace {

// An empty title leaves its button out, which moves the indexes of the buttons after it.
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

// The cancel index is the number of buttons before it. For example, a destructive button, two
// others and a cancel give cancel 3 and destructive 0. An empty title gives -1.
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
    // The other buttons start after the destructive one. If there are none, the candidate is the
    // cancel button or past the end, and the answer is -1.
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
