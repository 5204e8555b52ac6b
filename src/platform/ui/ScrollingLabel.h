#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QWidget>

namespace ui {

// One line of text that scrolls sideways, round and round, when it is wider than the label, with
// its ends fading out; a text that fits stands still in its alignment. A scroll takes the scroll
// duration and is followed by a pause of two seconds.
class ScrollingLabel : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingLabel(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    // Seconds for one scroll of the whole text.
    double scrollDuration() const;
    void setScrollDuration(double seconds);
    // Points over which each end fades out.
    double fadeLength() const;
    void setFadeLength(double points);

    // Whether the text is wider than the label and scrolls.
    bool scrolls() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int textWidth() const;
    void restart();
    qreal offset() const;

    QString text_;
    QFont font_;
    QColor textColor_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double scrollDuration_ = 7.0;
    double fadeLength_ = 0.0;
    QTimer frame_;
    QElapsedTimer clock_;
};

} // namespace ui
