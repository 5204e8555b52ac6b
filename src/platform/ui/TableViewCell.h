#pragma once

#include "ui/TableViewCellImageView.h"
#include "ui/TableViewCellLabel.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace ui {

class TableView;

enum class TableViewCellStyle { Default, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table view. The cell draws its title, detail line, picture, accessory glyph and
// separator itself; custom content goes into contentView(). Cells are made by the table's data
// source and reused through the table's reuse queue.
class TableViewCell : public QWidget {
    Q_OBJECT

public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const QString &reuseIdentifier = {}, QWidget *parent = nullptr);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const QString &reuseIdentifier() const { return reuseIdentifier_; }

    TableViewCellLabel *textLabel() { return &textLabel_; }
    const TableViewCellLabel *textLabel() const { return &textLabel_; }
    // Drawn by the subtitle style only.
    TableViewCellLabel *detailTextLabel() { return &detailTextLabel_; }
    const TableViewCellLabel *detailTextLabel() const { return &detailTextLabel_; }
    TableViewCellImageView *imageView() { return &imageView_; }
    const TableViewCellImageView *imageView() const { return &imageView_; }
    // Holds the cell's custom subviews; it spans the cell up to the accessory.
    QWidget *contentView() const { return contentView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // The cell takes ownership of the view; it replaces the accessory glyph while set.
    QWidget *accessoryView() const { return accessoryView_; }
    void setAccessoryView(QWidget *view);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    // 0 when no highlight is drawn, 1 when fully highlighted; between while a deselection fades.
    qreal highlightOpacity() const { return highlightOpacity_; }

    // Called when the table takes the cell from the reuse queue; resets selection and highlight.
    virtual void prepareForReuse();

    // Where the detail button sits, in cell coordinates; empty when the accessory has none.
    QRect detailButtonRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class TableView;

    struct Separators {
        bool top = false;
        bool bottom = false;
        int bottomInset = 0;
        QColor color;
    };

    void setTable(TableView *table) { table_ = table; }
    void setSeparators(const Separators &separators);
    void setHighlightOpacity(qreal opacity);
    void layoutSubviews();
    QRect accessoryRect() const;
    int imageSide() const;
    void paintTexts(QPainter &painter, const QRect &area) const;
    void paintAccessory(QPainter &painter) const;

    TableViewCellStyle style_;
    QString reuseIdentifier_;
    TableViewCellLabel textLabel_;
    TableViewCellLabel detailTextLabel_;
    TableViewCellImageView imageView_;
    QWidget *contentView_;
    QPointer<QWidget> accessoryView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    QColor backgroundColor_ = Qt::white;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    Separators separators_;
    bool selected_ = false;
    bool pressed_ = false;
    qreal highlightOpacity_ = 0;
    QVariantAnimation *fade_ = nullptr;
    TableView *table_ = nullptr; // the table whose viewport holds the cell
};

} // namespace ui
