#pragma once

#include "ui/DelegatePointer.h"
#include "ui/IndexPath.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/TableViewCell.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace ui {

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { None, Fade, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// A sectioned, vertically scrolling list that creates cells only for the rows on screen and recycles
// them through per-identifier reuse queues, so a table of any length costs about a screenful of cells.
// Rows come from a TableDataSource; heights, header views and taps go through a TableDelegate.
// Rows are deleted with the context menu or the Delete key when the data source allows editing.
// The arrow and page keys move the selection, Home and End select the first and the last row (each
// scrolled into view), Enter and Space act on the selected row as a click does, and the menu key
// opens the selected row's context menu; a row with a detail button offers it there as "More...".
// Backspace is left to the screens around the table (it goes back a page).
class TableView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using CellFactory = std::function<std::unique_ptr<TableViewCell>()>;
    static constexpr qreal automaticDimension = TableViewAutomaticDimension;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    TableDataSource *dataSource() const { return dataSource_.get(); }
    void setDataSource(TableDataSource *dataSource);
    TableDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(TableDelegate *delegate);

    // Heights used when the delegate answers automaticDimension (or there is no delegate).
    qreal rowHeight() const { return rowHeight_; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(qreal height);

    // Views above the first section and below the last; the table owns them and keeps their height.
    QWidget *tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(QWidget *view);
    QWidget *tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(QWidget *view);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor &color);
    QMarginsF contentInset() const { return contentInset_; }
    void setContentInset(const QMarginsF &inset);

    // Asks the data source again for everything; visible cells go back to the reuse queues and the
    // selection is cleared.
    void reloadData();
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;

    // Row and section changes: the data source has already changed. Between beginUpdates and
    // endUpdates, deletions and reloads name rows as they were before and insertions as they are
    // after, and everything is applied at once. Cells of rows that stay keep their content.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation);
    void insertSections(const QList<int> &sections, TableViewRowAnimation animation);
    void deleteSections(const QList<int> &sections, TableViewRowAnimation animation);

    // Makes dequeueReusableCellWithIdentifier answer a new cell when the queue for the identifier is empty.
    void registerCellFactory(const QString &identifier, CellFactory factory);
    // A cell that left the screen, or a registered new one; null when there is neither.
    std::unique_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const QString &identifier);

    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    // The point is in viewport coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(const QPoint &point) const;
    // Rectangles in content coordinates (add the content offset's negation for the viewport).
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    // The delegate's header or footer view of a section while it is on screen.
    QWidget *headerViewForSection(int section) const;
    QWidget *footerViewForSection(int section) const;
    QString headerTitleForSection(int section) const;
    QString footerTitleForSection(int section) const;

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selectedRow_; }
    // Selects without telling the delegate, as the phone platform does.
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);

    QPointF contentOffset() const;
    void setContentOffset(const QPointF &offset, bool animated = false);
    QSizeF contentSize() const;
    void scrollToRowAtIndexPath(const IndexPath &indexPath, TableViewScrollPosition position, bool animated);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TableViewCell;

    struct SectionLayout {
        qreal top = 0;
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        QString headerTitle;
        QString footerTitle;
        std::vector<qreal> rowOffsets{0.0}; // rows + 1 entries, from the first row's top
        int rows() const { return static_cast<int>(rowOffsets.size()) - 1; }
        qreal rowsTop() const { return top + headerHeight; }
        qreal footerTop() const { return rowsTop() + rowOffsets.back(); }
        qreal bottom() const { return footerTop() + footerHeight; }
    };

    struct PendingUpdates {
        QSet<IndexPath> insertedRows;
        QSet<IndexPath> deletedRows;
        QSet<IndexPath> reloadedRows;
        QSet<int> insertedSections;
        QSet<int> deletedSections;
        TableViewRowAnimation animation = TableViewRowAnimation::None;
        bool isEmpty() const;
    };

    void cellTapped(TableViewCell *cell);
    void cellAccessoryTapped(TableViewCell *cell);
    void cellContextMenuRequested(TableViewCell *cell, const QPoint &globalPosition);
    void commitDelete(const IndexPath &indexPath);
    // The row `distance` rows away from `from` (clamped to the table), or the first or last row
    // when there is no `from`; none in an empty table.
    std::optional<IndexPath> rowAtDistance(const std::optional<IndexPath> &from, int distance) const;
    void moveSelection(int distance);
    void selectEdgeRow(bool last);
    void selectByKey(const std::optional<IndexPath> &target);
    void scrollToWidget(const QWidget &widget);
    // The selected row, else the row last deselected, where the arrows and Enter act.
    std::optional<IndexPath> keyboardPosition() const;

    void ensureGeometry();
    void rebuildGeometry();
    void scheduleLayout();
    qreal defaultHeaderHeight(int section, const QString &title) const;
    qreal defaultFooterHeight(const QString &title) const;
    qreal footerTextHeight(const QString &title) const;
    void updateScrollRange();
    void layoutContent();
    void layoutTableViews();
    void layoutRows(qreal top, qreal bottom);
    void layoutSectionViews(qreal top, qreal bottom);
    TableViewCell *makeCell(const IndexPath &indexPath);
    void placeCell(TableViewCell *cell, const IndexPath &indexPath) const;
    void applySeparators(TableViewCell *cell, const IndexPath &indexPath) const;
    void fadeIn(QWidget *widget) const;
    void enqueue(TableViewCell *cell);
    void recycleAllCells();
    void dropSectionViews();
    void queueUpdate(const std::function<void(PendingUpdates &)> &change, TableViewRowAnimation animation);
    void applyUpdates();
    bool isValidIndexPath(const IndexPath &indexPath) const;
    void setOwnedView(QPointer<QWidget> &slot, QWidget *view);
    int viewportTop() const;

    TableViewStyle style_;
    DelegatePointer<TableDataSource> dataSource_;
    DelegatePointer<TableDelegate> delegate_;
    qreal rowHeight_ = 44;
    qreal sectionHeaderHeight_ = automaticDimension;
    qreal sectionFooterHeight_ = automaticDimension;
    QPointer<QWidget> tableHeaderView_;
    QPointer<QWidget> tableFooterView_;
    QColor backgroundColor_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    QColor separatorColor_{200, 199, 204};
    QMarginsF contentInset_;
    bool allowsSelection_ = true;

    std::vector<SectionLayout> sections_;
    qreal contentHeight_ = 0;
    QHash<IndexPath, TableViewCell *> visibleCells_;
    std::map<int, QPointer<QWidget>> headerViews_;
    std::map<int, QPointer<QWidget>> footerViews_;
    QHash<QString, std::vector<TableViewCell *>> reuseQueues_;
    QHash<QString, CellFactory> cellFactories_;
    QSet<IndexPath> rowsToFadeIn_;
    std::optional<IndexPath> selectedRow_;
    // The row last selected, kept when a page that comes back clears its selection, so that the
    // keyboard goes on from the row that opened what covered the page.
    std::optional<IndexPath> keyboardRow_;
    PendingUpdates pending_;
    int updateDepth_ = 0;
    bool layingOut_ = false;
    bool layoutAgain_ = false;
    bool geometryBuilt_ = false;
    bool layoutScheduled_ = false;
    bool reportedMissingCell_ = false;
    QVariantAnimation *scrollAnimation_ = nullptr;
};

} // namespace ui
