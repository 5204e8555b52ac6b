#include "ui/AlertView.h"

#include "ui/AlertViewDelegate.h"
#include "ui/DialogOverlay.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

namespace {

constexpr qreal panelWidth = 270;
constexpr qreal padding = 16;
constexpr qreal buttonHeight = 44;
class AlertPanel : public DialogOverlay {
public:
    AlertPanel(QWidget *host, std::vector<Button> buttons, QString title, QString message, QWidget *content)
        : DialogOverlay(host, std::move(buttons)), title_(std::move(title)), message_(std::move(message)),
          content_(content)
    {
        setObjectName(QStringLiteral("AlertView"));
        if (content_) {
            contentSize_ = content_->size();
            content_->setParent(this);
            content_->show();
        }
    }

protected:
    void layoutPanel(const QSize &size) override
    {
        const qreal widest = std::max<qreal>(panelWidth, size.width() - 16);
        const qreal width = content_ ? std::clamp<qreal>(contentSize_.width(), panelWidth, widest) : panelWidth;
        const qreal textWidth = width - 2 * padding;
        titleHeight_ = textHeight(title_, pixelFont(17, true), textWidth);
        messageHeight_ = textHeight(message_, pixelFont(13, false), textWidth);
        const qreal gap = titleHeight_ > 0 && messageHeight_ > 0 ? 4 : 0;
        const qreal contentHeight = content_ ? contentSize_.height() : 0;
        auto &buttons = mutableButtons();
        const bool sideBySide = buttons.size() == 2;
        const qreal buttonsHeight = sideBySide ? buttonHeight : buttonHeight * static_cast<qreal>(buttons.size());
        // A message taller than the window leaves shows part of itself and scrolls, so the buttons
        // always stay on screen.
        const qreal room = size.height() - 16 - buttonsHeight - (2 * padding + 4 + titleHeight_ + gap + contentHeight);
        messageShown_ = std::max(0.0, std::min(messageHeight_, room));
        scrollMessage(0);
        const qreal textBlock = padding + titleHeight_ + gap + messageShown_ + padding + 4 + contentHeight;
        const qreal height = textBlock + buttonsHeight;
        const QRectF panel((size.width() - width) / 2, std::max(8.0, (size.height() - height) / 2), width, height);
        setPanelRect(panel);
        const qreal buttonsTop = panel.top() + textBlock;
        if (content_)
            content_->setGeometry(QRectF(panel.left(), buttonsTop - contentHeight - 4, width, contentHeight).toRect());
        if (sideBySide) {
            // The cancel button (index 0) on the left, as the phone platform puts it.
            buttons[0].rect = QRectF(panel.left(), buttonsTop, width / 2, buttonHeight);
            buttons[1].rect = QRectF(panel.left() + width / 2, buttonsTop, width / 2, buttonHeight);
            return;
        }
        // Stacked: the other buttons first, the cancel button last.
        qreal y = buttonsTop;
        for (auto &button : buttons) {
            if (button.role == Role::Cancel)
                continue;
            button.rect = QRectF(panel.left(), y, width, buttonHeight);
            y += buttonHeight;
        }
        for (auto &button : buttons)
            if (button.role == Role::Cancel)
                button.rect = QRectF(panel.left(), y, width, buttonHeight);
    }

    void paintPanel(QPainter &painter) override
    {
        const QRectF panel = panelRect();
        const qreal scale = 1.12 - 0.12 * appearance();
        painter.save();
        painter.translate(panel.center());
        painter.scale(scale, scale);
        painter.translate(-panel.center());

        QPainterPath shape;
        shape.addRoundedRect(panel, cornerRadius, cornerRadius);
        painter.fillPath(shape, panelColor());
        painter.setClipPath(shape);

        const QRectF textArea = panel.adjusted(padding, padding, -padding, 0);
        painter.setPen(Qt::black);
        painter.setFont(pixelFont(17, true));
        painter.drawText(QRectF(textArea.left(), textArea.top(), textArea.width(), titleHeight_),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title_);
        painter.setFont(pixelFont(13, false));
        const qreal messageTop = textArea.top() + titleHeight_ + (titleHeight_ > 0 && messageHeight_ > 0 ? 4 : 0);
        painter.save();
        painter.setClipRect(QRectF(textArea.left(), messageTop, textArea.width(), messageShown_), Qt::IntersectClip);
        painter.drawText(QRectF(textArea.left(), messageTop - messageOffset_, textArea.width(), messageHeight_),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message_);
        painter.restore();
        if (messageOffset_ + messageShown_ < messageHeight_) {
            // More below: the text fades out at the foot of its area.
            QLinearGradient fade(0, messageTop + messageShown_ - 24, 0, messageTop + messageShown_);
            const QColor ground = panelColor();
            fade.setColorAt(0, QColor(ground.red(), ground.green(), ground.blue(), 0));
            fade.setColorAt(1, ground);
            painter.fillRect(QRectF(panel.left(), messageTop + messageShown_ - 24, panel.width(), 24), fade);
        }

        const auto &buttons = this->buttons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Button &button = buttons[i];
            const int index = static_cast<int>(i);
            if (const QColor shade = buttonShade(index); shade.isValid())
                painter.fillRect(button.rect, shade);
            painter.fillRect(QRectF(button.rect.left(), button.rect.top(), button.rect.width(), 1), lineColor());
            if (button.rect.left() > panel.left() + 1)
                painter.fillRect(QRectF(button.rect.left(), button.rect.top(), 1, button.rect.height()), lineColor());
            painter.setFont(pixelFont(17, button.role == Role::Cancel));
            painter.setPen(tintColor());
            paintButtonTitle(painter, index, 6, 8);
        }
        painter.restore();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        scrollMessage(-event->angleDelta().y() / 120.0 * 3 * lineStep);
        event->accept();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_PageDown:
            scrollMessage(messageShown_ - lineStep);
            return;
        case Qt::Key_PageUp:
            scrollMessage(lineStep - messageShown_);
            return;
        case Qt::Key_Home:
            scrollMessage(-messageHeight_);
            return;
        case Qt::Key_End:
            scrollMessage(messageHeight_);
            return;
        default:
            DialogOverlay::keyPressEvent(event);
        }
    }

private:
    static constexpr qreal lineStep = 16;

    void scrollMessage(qreal by)
    {
        messageOffset_ = std::clamp(messageOffset_ + by, 0.0, std::max(0.0, messageHeight_ - messageShown_));
        update();
    }

    static qreal textHeight(const QString &text, const QFont &font, qreal width)
    {
        if (text.isEmpty())
            return 0;
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap, text).height();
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

QStringList alertButtons(const QString &cancel, const QStringList &others)
{
    QStringList titles;
    if (!cancel.isEmpty())
        titles << cancel;
    return titles << others;
}

} // namespace

AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : Dialog(title, alertButtons(cancelButtonTitle, otherButtonTitles), cancelButtonTitle.isEmpty() ? -1 : 0, -1),
      message_(message)
{
    delegate_.reset(delegate);
}

AlertView::~AlertView()
{
    // Content never shown is still the alert's own.
    if (content_ && !content_->parent())
        delete content_;
}

void AlertView::setContentView(std::unique_ptr<QWidget> view)
{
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
    return first < numberOfButtons() ? first : -1;
}

DialogOverlay *AlertView::makeOverlay(QWidget *host, std::vector<DialogOverlay::Button> buttons)
{
    return new AlertPanel(host, std::move(buttons), title(), message_, content_);
}

void AlertView::describe(DialogHook::Record &record) const
{
    record.message = message_;
}

void AlertView::tellClicked(int index)
{
    if (AlertViewDelegate *delegate = delegate_.get())
        delegate->alertViewClickedButton(*this, index);
}

} // namespace ui
