#pragma once

#include "ui/ControlState.h"
#include "ui/TextAttributes.h"

#include <QColor>
#include <QMap>
#include <QStringList>
#include <QWidget>

namespace ui {

// A row of equally wide segments with titles, one of them selected (or none, -1). The frame and
// the selected segment are drawn in the tint colour; titles are in the tint (normal) or white
// (selected) unless title attributes say otherwise (the selected state falls back to the normal
// state's attributes). A tap on another segment
// selects it and sends valueChanged, as Left and Right do while it has the keyboard focus (drawn as
// a thicker frame); selecting in code sends nothing.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int standardHeight = 29;

    explicit SegmentedControl(const QStringList &titles = {}, QWidget *parent = nullptr);

    int numberOfSegments() const;
    void insertSegment(const QString &title, int index);
    void removeAllSegments();
    QString titleForSegment(int index) const;
    void setTitle(const QString &title, int index);

    int selectedSegmentIndex() const;
    void setSelectedSegmentIndex(int index);

    // Invalid means the stock tint.
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    TextAttributes titleTextAttributes(ControlState state) const;
    void setTitleTextAttributes(const TextAttributes &attributes, ControlState state);

    // What gets drawn for a segment's title in a state (Normal or Selected).
    QColor titleColor(ControlState state) const;
    QFont titleFont(ControlState state) const;
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;

signals:
    void valueChanged(int selectedIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int segmentAt(const QPoint &point) const;

    QStringList titles_;
    int selected_ = -1;
    int pressed_ = -1;
    QColor tint_;
    QMap<ControlState, TextAttributes> attributes_;
};

} // namespace ui
