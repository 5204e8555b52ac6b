/*
 * Builds alert views. The cancel title comes first, and makeOverlay creates an AlertPanel that
 * centers the alert in its host and draws it. layoutPanel fixes the width, text heights, visible
 * message height, scroll range and button rectangles; painting, panelTexts and scrolling then read
 * those stored values. An optional content widget belongs to the AlertView until a panel reparents
 * it. Clicks reach the delegate through tellClicked.
 */
#include "ui/AlertView.h"

#include "ui/AlertViewDelegate.h"
#include "ui/DialogOverlay.h"
#include "ui/WrappedText.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

constexpr qreal panelWidth = 270;
// As wide as an alert grows for a long text, where the window leaves room.
constexpr qreal widestPanel = 420;
constexpr qreal windowMargin = 8;
constexpr qreal padding = 16;
constexpr qreal buttonHeight = 44;
constexpr qreal buttonInset = 8;
constexpr qreal titleGap = 4;

class AlertPanel : public DialogOverlay {
public:
    AlertPanel(QWidget *host, std::vector<Button> buttons, QString title, QString message, QWidget *content)
        : DialogOverlay(host, std::move(buttons)), title_(std::move(title)), message_(std::move(message)),
          content_(content)
    {
        setObjectName(QStringLiteral("AlertView"));
        for (Button &button : mutableButtons())
            button.font = pixelFont(17, button.role == Role::Cancel);
        // The size is captured here, so later layouts use the size the content had when handed
        // over.
        if (content_) {
            contentSize_ = content_->size();
            content_->setParent(this);
            content_->show();
        }
    }

protected:
    static QFont titleFont() { return pixelFont(17, true); }
    static QFont messageFont() { return pixelFont(13, false); }

    void layoutPanel(const QSize &size) override
    {
        const qreal width = panelWidthFor(size);
        const qreal textWidth = width - 2 * padding;
        titleHeight_ = WrappedText(title_, titleFont(), textWidth).height();
        messageHeight_ = WrappedText(message_, messageFont(), textWidth).height();
        // The gap between title and message appears only when both have some height.
        const qreal gap = titleHeight_ > 0 && messageHeight_ > 0 ? titleGap : 0;
        const qreal contentHeight = content_ ? contentSize_.height() : 0;
        auto &buttons = mutableButtons();
        // Two buttons share a row only if each title fits on one line in half the width; otherwise
        // every button stacks.
        const bool sideBySide = buttons.size() == 2
            && std::all_of(buttons.cbegin(), buttons.cend(), [this, width](const Button &button) {
                   return fitsOnOneLine(button.title, button.font, width / 2);
               });
        std::vector<qreal> heights;
        for (const Button &button : buttons)
            heights.push_back(sideBySide ? buttonHeight : buttonHeightFor(button.title, button.font, width, buttonHeight));
        const qreal buttonsHeight = sideBySide ? buttonHeight : std::accumulate(heights.cbegin(), heights.cend(), 0.0);
        // A message taller than the window leaves shows part of itself and scrolls, so the buttons
        // always stay on screen.
        const qreal room = size.height() - 2 * windowMargin - buttonsHeight
            - (2 * padding + titleGap + titleHeight_ + gap + contentHeight);
        // For example, a 600-high window with three stacked 44 buttons and a 20-high title leaves
        // 600-16-132-(32+4+20+4)=392. A 1000-high message then shows 392 and scrolls, and a
        // negative room shows none of it.
        messageShown_ = std::max(0.0, std::min(messageHeight_, room));
        // Scrolling by 0 re-clamps the old offset to the new visible height after a resize.
        scrollMessage(0);
        const qreal textBlock = padding + titleHeight_ + gap + messageShown_ + padding + titleGap + contentHeight;
        const qreal height = textBlock + buttonsHeight;
        // The panel is centered vertically but never comes closer than windowMargin to the top.
        const QRectF panel((size.width() - width) / 2, std::max(windowMargin, (size.height() - height) / 2), width,
                           height);
        setPanelRect(panel);
        const qreal buttonsTop = panel.top() + textBlock;
        // The content fills the full panel width just above the buttons, titleGap below the
        // message area.
        if (content_)
            content_->setGeometry(
                QRectF(panel.left(), buttonsTop - contentHeight - titleGap, width, contentHeight).toRect());
        // Index 0 is the cancel button only when a cancel title was given; otherwise the first
        // other button takes the left half.
        if (sideBySide) {
            // The cancel button (index 0) on the left, as the phone platform puts it.
            buttons[0].rect = QRectF(panel.left(), buttonsTop, width / 2, buttonHeight);
            buttons[1].rect = QRectF(panel.left() + width / 2, buttonsTop, width / 2, buttonHeight);
            return;
        }
        // Stacked: the other buttons first, the cancel button last.
        qreal y = buttonsTop;
        // The first pass places the non-cancel buttons and the second places the cancel button, so
        // cancel ends up at the bottom even though its index is 0.
        for (const bool cancel : {false, true}) {
            for (size_t i = 0; i < buttons.size(); ++i) {
                if ((buttons[i].role == Role::Cancel) != cancel)
                    continue;
                buttons[i].rect = QRectF(panel.left(), y, width, heights[i]);
                y += heights[i];
            }
        }
    }

    QList<Text> panelTexts() const override
    {
        const QRectF text = textArea();
        QList<Text> texts;
        if (!title_.isEmpty())
            texts.append({title_, titleFont(), QRectF(text.left(), text.top(), text.width(), titleHeight_)});
        if (!message_.isEmpty())
            texts.append({message_, messageFont(), QRectF(text.left(), messageTop(), text.width(), messageShown_)});
        return texts;
    }

    qreal buttonTitleInset() const override { return buttonInset; }

    void paintPanel(QPainter &painter) override
    {
        const QRectF panel = panelRect();
        // The panel starts 12% larger and shrinks about its center as appearance reaches 1. For
        // example, appearance 0.5 gives scale 1.06.
        const qreal scale = 1.12 - 0.12 * appearance();
        painter.save();
        painter.translate(panel.center());
        painter.scale(scale, scale);
        painter.translate(-panel.center());

        QPainterPath shape;
        shape.addRoundedRect(panel, cornerRadius, cornerRadius);
        painter.fillPath(shape, panelColor());
        // The rounded clip keeps the text, fade and button fills inside the panel's corners.
        painter.setClipPath(shape);

        const QRectF text = textArea();
        painter.setPen(Qt::black);
        WrappedText(title_, titleFont(), text.width()).draw(painter, text.topLeft());
        const qreal top = messageTop();
        painter.save();
        // IntersectClip keeps the rounded clip as well. The message is drawn messageOffset_
        // higher, so the scrolled part shows in its window.
        painter.setClipRect(QRectF(text.left(), top, text.width(), messageShown_), Qt::IntersectClip);
        WrappedText(message_, messageFont(), text.width()).draw(painter, QPointF(text.left(), top - messageOffset_));
        painter.restore();
        // The 24-pixel fade is drawn only while text remains below the visible part.
        if (messageOffset_ + messageShown_ < messageHeight_) {
            // More below: the text fades out at the foot of its area.
            QLinearGradient fade(0, top + messageShown_ - 24, 0, top + messageShown_);
            const QColor ground = panelColor();
            fade.setColorAt(0, QColor(ground.red(), ground.green(), ground.blue(), 0));
            fade.setColorAt(1, ground);
            painter.fillRect(QRectF(panel.left(), top + messageShown_ - 24, panel.width(), 24), fade);
        }

        const auto &buttons = this->buttons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Button &button = buttons[i];
            const int index = static_cast<int>(i);
            if (const QColor shade = buttonShade(index); shade.isValid())
                painter.fillRect(button.rect, shade);
            painter.fillRect(QRectF(button.rect.left(), button.rect.top(), button.rect.width(), 1), lineColor());
            // Only a button that does not start at the panel's left edge, the right one of a pair,
            // gets a vertical divider.
            if (button.rect.left() > panel.left() + 1)
                painter.fillRect(QRectF(button.rect.left(), button.rect.top(), 1, button.rect.height()), lineColor());
            painter.setPen(tintColor());
            paintButtonTitle(painter, index, 8);
        }
        painter.restore();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        // One wheel notch of 120 units scrolls three lineSteps, 48 pixels. Turning the wheel up
        // gives a positive delta, which moves the text back toward its start.
        scrollMessage(-event->angleDelta().y() / 120.0 * 3 * lineStep);
        event->accept();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_PageDown:
            // Paging moves by the visible height less one line, so one line stays on screen across
            // the jump.
            scrollMessage(messageShown_ - lineStep);
            return;
        case Qt::Key_PageUp:
            scrollMessage(lineStep - messageShown_);
            return;
        case Qt::Key_Home:
            // Home and End scroll by the whole message height and rely on the clamp in
            // scrollMessage to stop at the ends.
            scrollMessage(-messageHeight_);
            return;
        case Qt::Key_End:
            scrollMessage(messageHeight_);
            return;
        default:
            // Other keys go to DialogOverlay's own handling.
            DialogOverlay::keyPressEvent(event);
        }
    }

private:
    static constexpr qreal lineStep = 16;

    void scrollMessage(qreal by)
    {
        // The offset stays between 0 and the hidden part. For example, a message 500 high with 300
        // shown scrolls from 0 to 200.
        messageOffset_ = std::clamp(messageOffset_ + by, 0.0, std::max(0.0, messageHeight_ - messageShown_));
        update();
    }

    // As narrow as the phone's alert, wider for a long title, message or button title, up to the
    // widest alert or the window's width; custom content asks for its own width.
    qreal panelWidthFor(const QSize &size) const
    {
        const qreal room = std::max<qreal>(1, size.width() - 2 * windowMargin);
        const qreal narrowest = std::min(panelWidth, room);
        // Custom content sets the width itself: at least the narrowest alert, at most the window's
        // room, with widestPanel not applied.
        if (content_)
            return std::clamp<qreal>(contentSize_.width(), narrowest, std::max(narrowest, room));
        qreal wanted = std::max(WrappedText::singleLineWidth(title_, titleFont()),
                                WrappedText::singleLineWidth(message_, messageFont()))
            + 2 * padding;
        for (const Button &button : buttons())
            wanted = std::max(wanted, WrappedText::singleLineWidth(button.title, button.font) + 2 * buttonInset);
        // For example, a 600-wide window whose widest text needs 350 gives clamp(350, 270, 420),
        // which is 350.
        return std::clamp(wanted, narrowest, std::max(narrowest, std::min(widestPanel, room)));
    }

    // There is no bottom inset; the heights used below the top come from the stored layout values.
    QRectF textArea() const { return panelRect().adjusted(padding, padding, -padding, 0); }

    qreal messageTop() const
    {
        // This is the same gap rule as in layoutPanel, so painting and panelTexts place the
        // message where layout reserved it.
        return textArea().top() + titleHeight_ + (titleHeight_ > 0 && messageHeight_ > 0 ? titleGap : 0);
    }

    QString title_;
    QString message_;
    QPointer<QWidget> content_;
    QSize contentSize_;
    qreal titleHeight_ = 0;
    qreal messageHeight_ = 0;
    qreal messageShown_ = 0;
    qreal messageOffset_ = 0;
};

} // namespace

namespace {

// Putting cancel first makes it index 0 whenever it is given, which the side-by-side layout relies
// on.
QStringList alertButtons(const QString &cancel, const QStringList &others)
{
    QStringList titles;
    if (!cancel.isEmpty())
        titles << cancel;
    return titles << others;
}

} // namespace

// The cancel index is 0 or -1, and alerts never have a destructive button.
AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : Dialog(title, alertButtons(cancelButtonTitle, otherButtonTitles), cancelButtonTitle.isEmpty() ? -1 : 0, -1),
      message_(message)
{
    delegate_.reset(delegate);
}

// Once a panel adopts the content it has a parent, and Qt's parent ownership deletes it. QPointer
// turns null if that happens first.
AlertView::~AlertView()
{
    // Content never shown is still the alert's own.
    if (content_ && !content_->parent())
        delete content_;
}

void AlertView::setContentView(std::unique_ptr<QWidget> view)
{
    // Replaced content is deleted only if no widget has adopted it.
    if (content_ && !content_->parent())
        delete content_;
    content_ = view.release();
}

AlertView *AlertView::show(std::unique_ptr<AlertView> alert)
{
    return keepAndPresent(std::move(alert), nullptr);
}

AlertView *AlertView::show(const QString &title, const QString &message, AlertViewDelegate *delegate,
                           const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
{
    return show(std::make_unique<AlertView>(title, message, delegate, cancelButtonTitle, otherButtonTitles));
}

int AlertView::firstOtherButtonIndex() const
{
    const int first = cancelButtonIndex() >= 0 ? 1 : 0;
    // With no other buttons the answer is -1, even when there is a cancel button.
    return first < numberOfButtons() ? first : -1;
}

DialogOverlay *AlertView::makeOverlay(QWidget *host, std::vector<DialogOverlay::Button> buttons)
{
    return new AlertPanel(host, std::move(buttons), title(), message_, content_);
}

void AlertView::describe(DialogHook::Record &record) const
{
    // Adds the message to the hook's record of this alert.
    record.message = message_;
}

void AlertView::tellClicked(int index)
{
    if (AlertViewDelegate *delegate = delegate_.get())
        delegate->alertViewClickedButton(*this, index);
}

} // namespace ui
