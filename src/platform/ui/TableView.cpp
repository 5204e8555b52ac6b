/*
 * A scroll area that shows a sectioned list of rows supplied by a data source, with only the rows
 * on screen backed by cell widgets. rebuildGeometry asks the data source and delegate for counts,
 * titles and heights and stores each section's position and row offsets in sections_;
 * layoutContent then makes, places and recycles cells and delegate header and footer views for
 * what intersects the viewport, while paintEvent draws the background and the text titles. Cells
 * that leave the screen go into per-identifier reuse queues that dequeueReusableCellWithIdentifier
 * hands out again. Row and section changes gather in pending_, batched by beginUpdates and
 * endUpdates, and are checked against the data source's new counts before visible cells and the
 * selection move to their new rows. Setters that change geometry clear geometryBuilt_ and schedule
 * one deferred layout.
 */
#include "ui/TableView.h"

#include "foundation/Log.h"
#include "ui/ParallaxBackground.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

constexpr int textMargin = 15;
// Per reuse identifier; enqueue deletes any cell that would make a queue longer than this.
constexpr int reuseQueueLimit = 32;
constexpr int fadeInMs = 250;
constexpr int scrollAnimationMs = 300;
// Heights in pixels. Plain style uses plainTitleHeight for a titled header and as the minimum for
// a titled footer; the grouped values are picked by defaultHeaderHeight and defaultFooterHeight.
constexpr qreal plainTitleHeight = 28;
constexpr qreal groupedTitledHeaderHeight = 46;
constexpr qreal groupedFirstHeaderHeight = 32;
constexpr qreal groupedHeaderHeight = 18;
constexpr qreal groupedFooterHeight = 14;
const QColor groupedBackground(239, 239, 244);
const QColor plainHeaderBackground(247, 247, 247);
const QColor groupedTitleColor(109, 109, 114);
const QColor plainTitleColor(60, 60, 64);

// Sized in pixels rather than points, so title text keeps the same pixel size as the fixed pixel
// heights it is laid out in.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont titleFont(TableViewStyle style)
{
    // Grouped headers use 13 px regular text (upper-cased when painted); plain headers use 15 px
    // bold.
    return style == TableViewStyle::Grouped ? pixelFont(13) : pixelFont(15, true);
}

// Where a row that survives a batch of changes ends up: the rows deleted before it close up, the
// rows inserted at or before its new place push it down.
int mapRow(int oldRow, const std::vector<int> &deletedSorted, const std::vector<int> &insertedSorted)
{
    // lower_bound counts the deleted rows strictly before oldRow, so oldRow itself must not be a
    // deleted row; applyUpdates filters those out first. Example: oldRow 5, deleted {1, 3},
    // inserted {2, 4}: two deletions give row 3; inserted 2 is at or before 3, so row 4; inserted
    // 4 is at or before 4, so row 5.
    int row = oldRow - static_cast<int>(std::lower_bound(deletedSorted.begin(), deletedSorted.end(), oldRow) -
                                        deletedSorted.begin());
    // Inserted indices are in new-table terms and ascending; each one reached pushes the row down,
    // which can bring the next inserted index into reach, so the loop may not stop at the first
    // larger value.
    for (int inserted : insertedSorted) {
        if (inserted > row)
            break;
        ++row;
    }
    return row;
}

// QSet has no order; mapRow and binary_search need the values ascending.
std::vector<int> sorted(const QSet<int> &values)
{
    std::vector<int> result(values.begin(), values.end());
    std::sort(result.begin(), result.end());
    return result;
}

// The rows of one section's paths, ascending; the set already rules out duplicates.
std::vector<int> rowsOfSection(const QSet<IndexPath> &paths, int section)
{
    std::vector<int> rows;
    for (const IndexPath &path : paths)
        if (path.section == section)
            rows.push_back(path.row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Scroll bars that lie over the rows and show only while scrolling, as on the phone, so the rows
// keep the full width of the table.
class OverlayScrollBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // A transient scroll bar is drawn over the content and shown only while scrolling, instead
        // of taking width from the viewport.
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TableView::TableView(TableViewStyle style, QWidget *parent)
    : QAbstractScrollArea(parent),
      style_(style),
      backgroundColor_(style == TableViewStyle::Grouped ? groupedBackground : QColor(Qt::white))
{
    setFrameShape(QFrame::NoFrame);
    // Rows always take the viewport's width (less the insets), so there is never anything to
    // scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the background itself with backgroundColor_, and skips the fill when that
    // colour is fully transparent.
    viewport()->setAutoFillBackground(false);
    // Header views and custom cell content fill with their Window colour, as anywhere else; the
    // scroll area's own Base role would otherwise pass down to them.
    viewport()->setBackgroundRole(QPalette::Window);
    // Pixels moved per arrow or wheel step on the scroll bar.
    verticalScrollBar()->setSingleStep(20);
    auto *scrollStyle = new OverlayScrollBarStyle;
    // QWidget::setStyle takes no ownership of the style; parenting it to the table deletes it with
    // the table.
    scrollStyle->setParent(this);
    verticalScrollBar()->setStyle(scrollStyle);
    // When the keyboard focus moves into any widget inside the viewport (a control in a cell or a
    // header or footer view), the table scrolls so that widget is fully visible.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && viewport()->isAncestorOf(now))
            scrollToWidget(*now);
    });
}

TableView::~TableView()
{
    // A parallax watches this area's events; it goes while the area is still whole, before the
    // base classes' destructors send their last events.
    delete ParallaxBackground::of(*this);
}

void TableView::setDataSource(TableDataSource *dataSource)
{
    // Every cached count, title and height came from the old data source; clearing geometryBuilt_
    // makes the next ensureGeometry recycle all cells and ask again. The other geometry setters
    // below follow the same pattern.
    dataSource_.reset(dataSource);
    geometryBuilt_ = false;
    scheduleLayout();
}

void TableView::setDelegate(TableDelegate *delegate)
{
    delegate_.reset(delegate);
    geometryBuilt_ = false;
    scheduleLayout();
}

void TableView::setRowHeight(qreal height)
{
    rowHeight_ = height;
    geometryBuilt_ = false;
    scheduleLayout();
}

void TableView::setSectionHeaderHeight(qreal height)
{
    sectionHeaderHeight_ = height;
    geometryBuilt_ = false;
    scheduleLayout();
}

void TableView::setSectionFooterHeight(qreal height)
{
    sectionFooterHeight_ = height;
    geometryBuilt_ = false;
    scheduleLayout();
}

// The table takes the view by parenting it to the viewport. The old view is hidden at once because
// deleteLater only deletes it on a later event-loop pass, and its event filter is removed so its
// last resizes no longer rebuild the geometry.
void TableView::setOwnedView(QPointer<QWidget> &slot, QWidget *view)
{
    // Setting the same view again must return here; otherwise the view being set would be
    // scheduled for deletion.
    if (slot == view)
        return;
    if (slot) {
        slot->removeEventFilter(this);
        slot->deleteLater();
        slot->hide();
    }
    slot = view;
    if (view) {
        view->setParent(viewport());
        view->installEventFilter(this);
        view->show();
    }
    // The header's height shifts every section's top, so a table already laid out is rebuilt and
    // laid out now rather than on the deferred pass.
    if (geometryBuilt_) {
        rebuildGeometry();
        layoutContent();
    }
}

void TableView::setTableHeaderView(QWidget *view)
{
    setOwnedView(tableHeaderView_, view);
}

void TableView::setTableFooterView(QWidget *view)
{
    setOwnedView(tableFooterView_, view);
}

void TableView::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    viewport()->update();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    separatorStyle_ = style;
    // Only cells on screen are updated here; cells made later get the current style through
    // placeCell.
    for (auto it = visibleCells_.cbegin(); it != visibleCells_.cend(); ++it)
        applySeparators(it.value(), it.key());
}

void TableView::setSeparatorColor(const QColor &color)
{
    separatorColor_ = color;
    // Reapplies the unchanged style so that visible cells pick up the new colour.
    setSeparatorStyle(separatorStyle_);
}

void TableView::setContentInset(const QMarginsF &inset)
{
    // The top and bottom insets add to the content height; the left and right insets narrow each
    // row's rectangle.
    contentInset_ = inset;
    geometryBuilt_ = false;
    scheduleLayout();
}

void TableView::setAllowsSelection(bool allows)
{
    allowsSelection_ = allows;
    // Deselecting also stores the row as the keyboard row, so the arrow keys still start from it.
    if (!allows && selectedRow_)
        deselectRowAtIndexPath(*selectedRow_, false);
}

// ---- geometry ---------------------------------------------------------------------------------

void TableView::ensureGeometry()
{
    // When stale, the visible cells and section views are let go before the rebuild, because an
    // index path may no longer name the same row afterwards.
    if (!geometryBuilt_) {
        recycleAllCells();
        dropSectionViews();
        rebuildGeometry();
    }
}

qreal TableView::footerTextHeight(const QString &title) const
{
    // Wrapped to the viewport width less both text margins; at least 1 so a zero-width viewport
    // still gives a valid rectangle. The 10000 height is only a bound tall enough that the
    // measured text is never cut short.
    const int width = std::max(1, viewport()->width() - 2 * textMargin);
    return QFontMetricsF(pixelFont(13)).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, title).height();
}

qreal TableView::defaultHeaderHeight(int section, const QString &title) const
{
    // An explicit section header height of 0 or more overrides every style default; a negative one
    // means automatic.
    if (sectionHeaderHeight_ >= 0)
        return sectionHeaderHeight_;
    if (style_ == TableViewStyle::Plain)
        return title.isEmpty() ? 0 : plainTitleHeight;
    if (!title.isEmpty())
        return groupedTitledHeaderHeight;
    // Untitled grouped headers are spacing only: 32 above the first section, 18 between later
    // ones.
    return section == 0 ? groupedFirstHeaderHeight : groupedHeaderHeight;
}

qreal TableView::defaultFooterHeight(const QString &title) const
{
    if (sectionFooterHeight_ >= 0)
        return sectionFooterHeight_;
    // Plain example: a title measuring 16 px gives max(28, 16 + 12) = 28; one measuring 40 px
    // gives 52.
    if (style_ == TableViewStyle::Plain)
        return title.isEmpty() ? 0 : std::max(plainTitleHeight, footerTextHeight(title) + 12);
    // Grouped example: a title measuring 32 px gives 32 + 2 × 14 − 6 = 54; an untitled footer is a
    // 14 px gap.
    return title.isEmpty() ? groupedFooterHeight : footerTextHeight(title) + 2 * groupedFooterHeight - 6;
}

void TableView::rebuildGeometry()
{
    // Marked built before the data source is asked: if a callback queries the table,
    // ensureGeometry then sees built geometry and reads the partly filled sections_ instead of
    // starting another rebuild.
    geometryBuilt_ = true;
    TableDataSource *source = dataSource_.get();
    TableDelegate *delegate = delegate_.get();
    // A missing data source, or a negative section count, gives a table with no sections.
    const int sectionCount = source ? std::max(0, source->numberOfSections(*this)) : 0;
    sections_.assign(static_cast<size_t>(sectionCount), SectionLayout{});

    // y runs in content coordinates; sections follow the top inset and the table header view, each
    // starting where the previous one ended.
    qreal y = contentInset_.top();
    if (tableHeaderView_)
        y += tableHeaderView_->height();
    for (int section = 0; section < sectionCount; ++section) {
        SectionLayout &layout = sections_[static_cast<size_t>(section)];
        layout.top = y;
        layout.headerTitle = source->titleForHeader(*this, section);
        layout.footerTitle = source->titleForFooter(*this, section);
        // Any negative height, not only TableViewAutomaticDimension, falls back to the defaults.
        const qreal header = delegate ? delegate->heightForHeader(*this, section) : automaticDimension;
        layout.headerHeight = header >= 0 ? header : defaultHeaderHeight(section, layout.headerTitle);

        const int rows = std::max(0, source->numberOfRowsInSection(*this, section));
        // rows + 1 prefix sums relative to the section's rowsTop(): row r spans offsets[r] to
        // offsets[r + 1], and the last entry is the height of all rows. Example: three 44 px rows
        // give {0, 44, 88, 132}.
        layout.rowOffsets.resize(static_cast<size_t>(rows) + 1);
        qreal offset = 0;
        for (int row = 0; row < rows; ++row) {
            layout.rowOffsets[static_cast<size_t>(row)] = offset;
            const qreal height = delegate ? delegate->heightForRow(*this, IndexPath{section, row}) : automaticDimension;
            offset += height >= 0 ? height : rowHeight_;
        }
        layout.rowOffsets[static_cast<size_t>(rows)] = offset;

        const qreal footer = delegate ? delegate->heightForFooter(*this, section) : automaticDimension;
        layout.footerHeight = footer >= 0 ? footer : defaultFooterHeight(layout.footerTitle);
        y = layout.bottom();
    }
    if (tableFooterView_)
        y += tableFooterView_->height();
    // The full scrollable height, the bottom inset included.
    contentHeight_ = y + contentInset_.bottom();
    updateScrollRange();
}

void TableView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    // Rounded up so the last fractional pixel can be scrolled into view. Example: content 1000.4,
    // viewport 600 gives a maximum of 1001 − 600 = 401; content shorter than the viewport gives 0.
    const int maximum = std::max(0, static_cast<int>(std::ceil(contentHeight_)) - viewport()->height());
    // A page step of one viewport height makes a page click on the bar move one screen.
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, maximum);
}

int TableView::numberOfSections() const
{
    // The query is const but may have to build the geometry first; the const_cast lets the same
    // lazy build serve the getters.
    const_cast<TableView *>(this)->ensureGeometry();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return 0;
    return sections_[static_cast<size_t>(section)].rows();
}

// Checks against sections_ as it stands, without ensureGeometry; applyUpdates uses this to test
// inserted paths against the geometry it has just rebuilt.
bool TableView::isValidIndexPath(const IndexPath &indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) && indexPath.row >= 0 &&
           indexPath.row < sections_[static_cast<size_t>(indexPath.section)].rows();
}

// Returns a null rectangle for an index path outside the table, which scrollToRowAtIndexPath takes
// as nothing to scroll to. The height is the difference of the neighbouring offsets.
QRectF TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    if (!isValidIndexPath(indexPath))
        return {};
    const SectionLayout &layout = sections_[static_cast<size_t>(indexPath.section)];
    const auto row = static_cast<size_t>(indexPath.row);
    return QRectF(contentInset_.left(), layout.rowsTop() + layout.rowOffsets[row],
                  viewport()->width() - contentInset_.left() - contentInset_.right(),
                  layout.rowOffsets[row + 1] - layout.rowOffsets[row]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return {};
    const SectionLayout &layout = sections_[static_cast<size_t>(section)];
    // Headers and footers span the full viewport width and ignore the left and right insets that
    // rows keep.
    return QRectF(0, layout.top, viewport()->width(), layout.headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return {};
    const SectionLayout &layout = sections_[static_cast<size_t>(section)];
    return QRectF(0, layout.footerTop(), viewport()->width(), layout.footerHeight);
}

QString TableView::headerTitleForSection(int section) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return {};
    return sections_[static_cast<size_t>(section)].headerTitle;
}

QString TableView::footerTitleForSection(int section) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    if (section < 0 || section >= static_cast<int>(sections_.size()))
        return {};
    return sections_[static_cast<size_t>(section)].footerTitle;
}

QSizeF TableView::contentSize() const
{
    const_cast<TableView *>(this)->ensureGeometry();
    return QSizeF(viewport()->width(), contentHeight_);
}

// ---- layout -----------------------------------------------------------------------------------

int TableView::viewportTop() const
{
    // The scroll bar value is the content y shown at the viewport's top edge; content coordinates
    // minus it give viewport coordinates.
    return verticalScrollBar()->value();
}

void TableView::scheduleLayout()
{
    // Several setters in a row cost one layout, run on the next event-loop pass.
    if (layoutScheduled_)
        return;
    layoutScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        layoutScheduled_ = false;
        // A hidden table skips the pass; showEvent lays it out when it appears.
        if (isVisible())
            layoutContent();
    });
}

void TableView::layoutContent()
{
    // A delegate or data source callback during layout can ask for another layout; instead of
    // nesting, the request sets layoutAgain_ and the loop below runs once more.
    if (layingOut_) {
        layoutAgain_ = true;
        return;
    }
    layingOut_ = true;
    do {
        layoutAgain_ = false;
        ensureGeometry();
        const qreal top = viewportTop();
        const qreal bottom = top + viewport()->height();
        layoutTableViews();
        layoutRows(top, bottom);
        layoutSectionViews(top, bottom);
    } while (layoutAgain_);
    layingOut_ = false;
    // Rows to fade in were only for the pass that followed an update; later passes must not fade
    // cells that merely scroll into view.
    rowsToFadeIn_.clear();
    viewport()->update();
}

void TableView::layoutTableViews()
{
    const int width = viewport()->width();
    const int top = viewportTop();
    if (tableHeaderView_) {
        // Table header and footer views keep their own height and take the viewport's width; the
        // header sits just below the top inset, the footer just above the bottom inset.
        tableHeaderView_->resize(width, tableHeaderView_->height());
        tableHeaderView_->move(0, static_cast<int>(contentInset_.top()) - top);
    }
    if (tableFooterView_) {
        tableFooterView_->resize(width, tableFooterView_->height());
        const qreal footerTop = contentHeight_ - contentInset_.bottom() - tableFooterView_->height();
        tableFooterView_->move(0, static_cast<int>(footerTop) - top);
    }
}

void TableView::layoutRows(qreal top, qreal bottom)
{
    QSet<IndexPath> onScreen;
    // sections_ is in y order, so a binary search finds the first section that ends below the
    // viewport's top.
    const auto firstSection = std::partition_point(sections_.begin(), sections_.end(),
                                                   [top](const SectionLayout &s) { return s.bottom() <= top; });
    for (auto it = firstSection; it != sections_.end() && it->top < bottom; ++it) {
        const int section = static_cast<int>(it - sections_.begin());
        const qreal rowsTop = it->rowsTop();
        const auto &offsets = it->rowOffsets;
        // The first offset above the viewport top, less one, is the row containing it. Example:
        // offsets {0, 44, 88, 132} and top − rowsTop = 50: upper_bound finds 88 at index 2, so row
        // 1, which spans 44 to 88.
        auto first = std::upper_bound(offsets.begin(), offsets.end(), top - rowsTop);
        int row = first == offsets.begin() ? 0 : static_cast<int>(first - offsets.begin()) - 1;
        for (; row < it->rows() && rowsTop + offsets[static_cast<size_t>(row)] < bottom; ++row) {
            const auto index = static_cast<size_t>(row);
            // Zero-height rows get no cell, and a row that ends exactly at the viewport's top is
            // not on screen.
            if (offsets[index + 1] <= offsets[index] || rowsTop + offsets[index + 1] <= top)
                continue;
            onScreen.insert(IndexPath{section, row});
        }
    }

    // Cells that left the screen are queued before any new cell is asked for, so cellForRow can
    // dequeue them in this same pass.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (onScreen.contains(it.key())) {
            ++it;
            continue;
        }
        enqueue(it.value());
        it = visibleCells_.erase(it);
    }
    // A cell already on screen is only moved. A new cell is placed first, then given its selection
    // state and passed to willDisplayCell, so the delegate sees it at its final size.
    for (const IndexPath &path : std::as_const(onScreen)) {
        TableViewCell *cell = visibleCells_.value(path);
        const bool isNew = cell == nullptr;
        if (isNew) {
            cell = makeCell(path);
            visibleCells_.insert(path, cell);
        }
        placeCell(cell, path);
        if (isNew) {
            cell->setSelected(selectedRow_ == path);
            if (TableDelegate *delegate = delegate_.get())
                delegate->willDisplayCell(*this, *cell, path);
            if (rowsToFadeIn_.contains(path))
                fadeIn(cell);
            cell->show();
        }
    }
}

TableViewCell *TableView::makeCell(const IndexPath &indexPath)
{
    std::unique_ptr<TableViewCell> cell;
    if (TableDataSource *source = dataSource_.get())
        cell = source->cellForRow(*this, indexPath);
    if (!cell) {
        // Logged once for the table's lifetime, not per row; an empty cell stands in so layout can
        // go on.
        if (!reportedMissingCell_)
            foundation::Log::write(QStringLiteral("TableView: the data source gave no cell for row %1 of section %2")
                                       .arg(indexPath.row)
                                       .arg(indexPath.section));
        reportedMissingCell_ = true;
        cell = std::make_unique<TableViewCell>();
    }
    TableViewCell *adopted = cell.release();
    // A dequeued cell is still a child of the viewport, so it is reparented only when it came from
    // elsewhere.
    if (adopted->parentWidget() != viewport())
        adopted->setParent(viewport());
    adopted->setTable(this);
    return adopted;
}

void TableView::placeCell(TableViewCell *cell, const IndexPath &indexPath) const
{
    const QRectF rect = rectForRowAtIndexPath(indexPath);
    const int y = static_cast<int>(std::floor(rect.top())) - viewportTop();
    // The top and bottom are floored separately so neighbouring rows meet without a gap or
    // overlap. Example: a row from 43.5 to 87.0 gets y 43 and height 44; the next, from 87.0 to
    // 130.5, gets y 87 and height 43.
    const int height = static_cast<int>(std::floor(rect.bottom())) - static_cast<int>(std::floor(rect.top()));
    cell->setGeometry(static_cast<int>(rect.left()), y, static_cast<int>(rect.width()), height);
    applySeparators(cell, indexPath);
}

void TableView::applySeparators(TableViewCell *cell, const IndexPath &indexPath) const
{
    TableViewCell::Separators separators;
    separators.color = separatorColor_;
    // With any other separator style, or an index path outside the table, the cell gets the
    // default-constructed separators with only the colour set.
    if (separatorStyle_ == TableViewCellSeparatorStyle::SingleLine && isValidIndexPath(indexPath)) {
        const bool grouped = style_ == TableViewStyle::Grouped;
        const bool last = indexPath.row == sections_[static_cast<size_t>(indexPath.section)].rows() - 1;
        separators.top = grouped && indexPath.row == 0;
        separators.bottom = true;
        // Every row has a bottom line inset by the text margin; grouped sections add a top line on
        // their first row, and their last row's line spans the full width.
        separators.bottomInset = grouped && last ? 0 : textMargin;
    }
    cell->setSeparators(separators);
}

void TableView::fadeIn(QWidget *widget) const
{
    // The effect is parented to the widget and the animation to the effect, so neither outlives
    // the widget.
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(fadeInMs);
    // Removing the graphics effect deletes it once the fade ends; enqueue does the same for a cell
    // that leaves the screen mid-fade.
    connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start();
}

void TableView::layoutSectionViews(qreal top, qreal bottom)
{
    TableDelegate *delegate = delegate_.get();
    const int width = viewport()->width();
    const int offset = viewportTop();
    // Views kept in this pass, by section; they become the caches once the old leftovers are
    // dropped.
    std::map<int, QPointer<QWidget>> headers;
    std::map<int, QPointer<QWidget>> footers;
    const auto place = [&](std::map<int, QPointer<QWidget>> &cache, std::map<int, QPointer<QWidget>> &kept,
                           int section, qreal viewTop, qreal height, bool isHeader) {
        // Nothing is asked for a zero-height or off-screen header or footer, or when there is no
        // delegate.
        if (height <= 0 || viewTop + height <= top || viewTop >= bottom || !delegate)
            return;
        QPointer<QWidget> view;
        // A view from the previous pass is reused for the same section and taken out of the cache,
        // so what remains in the cache afterwards is only what scrolled away.
        if (auto found = cache.find(section); found != cache.end()) {
            view = found->second;
            cache.erase(found);
        } else {
            std::unique_ptr<QWidget> made =
                isHeader ? delegate->viewForHeader(*this, section) : delegate->viewForFooter(*this, section);
            if (!made)
                return;
            view = made.release();
            view->setParent(viewport());
        }
        // A cached view deleted elsewhere shows up here as null; it is skipped now, and the
        // delegate is asked again on the next pass.
        if (!view)
            return;
        view->setGeometry(0, static_cast<int>(viewTop) - offset, width, static_cast<int>(height));
        view->show();
        kept.emplace(section, view);
    };
    const auto firstSection = std::partition_point(sections_.begin(), sections_.end(),
                                                   [top](const SectionLayout &s) { return s.bottom() <= top; });
    for (auto it = firstSection; it != sections_.end() && it->top < bottom; ++it) {
        const int section = static_cast<int>(it - sections_.begin());
        place(headerViews_, headers, section, it->top, it->headerHeight, true);
        place(footerViews_, footers, section, it->footerTop(), it->footerHeight, false);
    }
    // Deletes the views left in the old caches before the kept views replace them.
    dropSectionViews();
    headerViews_ = std::move(headers);
    footerViews_ = std::move(footers);
}

// Only views currently on screen are found; paintEvent uses this to skip drawing a title where a
// view covers it.
QWidget *TableView::headerViewForSection(int section) const
{
    const auto found = headerViews_.find(section);
    return found == headerViews_.end() ? nullptr : found->second.data();
}

QWidget *TableView::footerViewForSection(int section) const
{
    const auto found = footerViews_.find(section);
    return found == footerViews_.end() ? nullptr : found->second.data();
}

void TableView::dropSectionViews()
{
    for (auto *views : {&headerViews_, &footerViews_}) {
        for (auto &[section, view] : *views) {
            if (view) {
                // Hidden at once, because deleteLater only deletes on a later event-loop pass.
                view->hide();
                view->deleteLater();
            }
        }
        views->clear();
    }
}

// ---- cells and reuse --------------------------------------------------------------------------

void TableView::registerCellFactory(const QString &identifier, CellFactory factory)
{
    // dequeueReusableCellWithIdentifier calls the factory when that identifier's queue is empty.
    cellFactories_.insert(identifier, std::move(factory));
}

std::unique_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    // The most recently queued cell is handed out first, with ownership passing back to the caller
    // until makeCell adopts it again.
    auto queue = reuseQueues_.find(identifier);
    if (queue != reuseQueues_.end() && !queue->empty()) {
        // A queued cell stays a child of the viewport, hidden, until the table adopts it again.
        std::unique_ptr<TableViewCell> cell(queue->back());
        queue->pop_back();
        cell->prepareForReuse();
        return cell;
    }
    // An empty factory counts as none, and an identifier with neither a queued cell nor a factory
    // gives nullptr.
    if (const auto factory = cellFactories_.constFind(identifier); factory != cellFactories_.cend() && *factory)
        return (*factory)();
    return nullptr;
}

void TableView::enqueue(TableViewCell *cell)
{
    cell->hide();
    // Drops a fade still running from an earlier update, so a reused cell never starts half
    // transparent.
    cell->setGraphicsEffect(nullptr);
    // A cell without a reuse identifier cannot be handed out again and is deleted; so is any cell
    // past the queue limit.
    std::vector<TableViewCell *> *queue =
        cell->reuseIdentifier().isEmpty() ? nullptr : &reuseQueues_[cell->reuseIdentifier()];
    if (!queue || queue->size() >= reuseQueueLimit) {
        cell->deleteLater();
        return;
    }
    queue->push_back(cell);
}

void TableView::recycleAllCells()
{
    for (TableViewCell *cell : std::as_const(visibleCells_))
        enqueue(cell);
    visibleCells_.clear();
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    return visibleCells_.value(indexPath);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    // Cells follow the order of indexPathsForVisibleRows.
    QList<IndexPath> paths = indexPathsForVisibleRows();
    QList<TableViewCell *> cells;
    cells.reserve(paths.size());
    for (const IndexPath &path : paths)
        cells.append(visibleCells_.value(path));
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    // visibleCells_ is a hash with no order; sorting gives the IndexPath ordering.
    QList<IndexPath> paths = visibleCells_.keys();
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    // Linear search over the cells on screen only; a queued cell gives nullopt, which the tap and
    // menu handlers ignore.
    for (auto it = visibleCells_.cbegin(); it != visibleCells_.cend(); ++it)
        if (it.value() == cell)
            return it.key();
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPoint &point) const
{
    const_cast<TableView *>(this)->ensureGeometry();
    // The point is in viewport coordinates; adding the scroll offset turns it into content
    // coordinates.
    const qreal y = point.y() + viewportTop();
    for (size_t section = 0; section < sections_.size(); ++section) {
        const SectionLayout &layout = sections_[section];
        // Points over a section's header or footer belong to no row.
        if (y < layout.rowsTop() || y >= layout.footerTop())
            continue;
        const auto &offsets = layout.rowOffsets;
        const auto after = std::upper_bound(offsets.begin(), offsets.end(), y - layout.rowsTop());
        // The same search as layoutRows: with offsets {0, 44, 88, 132}, y − rowsTop = 50 finds
        // index 2, giving row 1.
        return IndexPath{static_cast<int>(section), static_cast<int>(after - offsets.begin()) - 1};
    }
    return std::nullopt;
}

// ---- data changes -----------------------------------------------------------------------------

void TableView::reloadData()
{
    // Discards any queued changes as well as the selection and keyboard row, then rebuilds and
    // lays out at once rather than on the deferred pass.
    pending_ = {};
    selectedRow_.reset();
    keyboardRow_.reset();
    recycleAllCells();
    dropSectionViews();
    rebuildGeometry();
    layoutContent();
}

bool TableView::PendingUpdates::isEmpty() const
{
    return insertedRows.isEmpty() && deletedRows.isEmpty() && reloadedRows.isEmpty() && insertedSections.isEmpty() &&
           deletedSections.isEmpty();
}

void TableView::beginUpdates()
{
    // Calls nest; changes are applied only when the outermost endUpdates returns the depth to
    // zero.
    ++updateDepth_;
}

void TableView::endUpdates()
{
    // An endUpdates with no matching beginUpdates is ignored.
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0)
        applyUpdates();
}

void TableView::queueUpdate(const std::function<void(PendingUpdates &)> &change, TableViewRowAnimation animation)
{
    change(pending_);
    // A None animation never replaces an earlier one; the last other animation in a batch applies
    // to the whole batch.
    if (animation != TableViewRowAnimation::None)
        pending_.animation = animation;
    if (updateDepth_ == 0)
        applyUpdates();
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation)
{
    // Inserted paths are in terms of the table after the change, and are checked against the
    // rebuilt geometry; repeated paths merge in the set.
    queueUpdate([&](PendingUpdates &p) { p.insertedRows.unite(QSet<IndexPath>(indexPaths.begin(), indexPaths.end())); },
                animation);
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation)
{
    // Deleted paths are in terms of the table before the change, and are checked against the old
    // row counts.
    queueUpdate([&](PendingUpdates &p) { p.deletedRows.unite(QSet<IndexPath>(indexPaths.begin(), indexPaths.end())); },
                animation);
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, TableViewRowAnimation animation)
{
    // Reloaded paths are matched against the keys of cells on screen before the change; their
    // cells are recycled so the data source fills fresh ones.
    queueUpdate([&](PendingUpdates &p) { p.reloadedRows.unite(QSet<IndexPath>(indexPaths.begin(), indexPaths.end())); },
                animation);
}

void TableView::insertSections(const QList<int> &sections, TableViewRowAnimation animation)
{
    queueUpdate([&](PendingUpdates &p) { p.insertedSections.unite(QSet<int>(sections.begin(), sections.end())); },
                animation);
}

void TableView::deleteSections(const QList<int> &sections, TableViewRowAnimation animation)
{
    queueUpdate([&](PendingUpdates &p) { p.deletedSections.unite(QSet<int>(sections.begin(), sections.end())); },
                animation);
}

void TableView::applyUpdates()
{
    // pending_ is emptied before the data source is asked for anything, so changes queued from its
    // callbacks start a new batch.
    const PendingUpdates updates = std::exchange(pending_, {});
    if (updates.isEmpty())
        return;
    if (!geometryBuilt_) {
        // Nothing was laid out yet, so there is nothing to keep: the next layout asks for everything.
        scheduleLayout();
        return;
    }
    // Old row counts, kept before rebuildGeometry replaces sections_.
    std::vector<int> oldRows;
    for (const SectionLayout &layout : sections_)
        oldRows.push_back(layout.rows());
    const int oldSections = static_cast<int>(oldRows.size());
    rebuildGeometry();
    const int newSections = static_cast<int>(sections_.size());

    // Old section -> new section, -1 for a deleted one.
    const std::vector<int> insertedSections = sorted(updates.insertedSections);
    std::vector<int> sectionMap(static_cast<size_t>(oldSections), -1);
    bool consistent = true;
    for (int section : updates.deletedSections)
        consistent = consistent && section >= 0 && section < oldSections;
    for (int section : insertedSections)
        consistent = consistent && section >= 0 && section < newSections;
    // Set sizes count each section once, however often it was named. Example: 3 old sections, one
    // deleted and two inserted, must leave 4.
    const int expectedSections = oldSections - static_cast<int>(updates.deletedSections.size()) +
                                 static_cast<int>(insertedSections.size());
    consistent = consistent && expectedSections == newSections;

    std::vector<std::vector<int>> deletedRows(static_cast<size_t>(oldSections));
    std::vector<std::vector<int>> insertedRows(static_cast<size_t>(std::max(0, newSections)));
    if (consistent) {
        std::vector<int> noDeletions;
        int nextNew = 0;
        for (int old = 0; old < oldSections; ++old) {
            if (updates.deletedSections.contains(old))
                continue;
            // Sections reuse the row mapping with nothing deleted: the surviving sections are
            // numbered in order and then pushed down by inserted sections. Example: 3 old
            // sections, delete {1}, insert {0}: old 0 maps to 1 and old 2 to 2.
            sectionMap[static_cast<size_t>(old)] = mapRow(nextNew++, noDeletions, insertedSections);
        }
        for (const IndexPath &path : updates.deletedRows)
            consistent = consistent && path.section >= 0 && path.section < oldSections && path.row >= 0 &&
                         path.row < oldRows[static_cast<size_t>(path.section)];
        for (const IndexPath &path : updates.insertedRows)
            consistent = consistent && isValidIndexPath(path);
    }
    if (consistent) {
        for (int old = 0; old < oldSections && consistent; ++old) {
            const int mapped = sectionMap[static_cast<size_t>(old)];
            if (mapped < 0)
                continue;
            auto &deleted = deletedRows[static_cast<size_t>(old)];
            auto &inserted = insertedRows[static_cast<size_t>(mapped)];
            deleted = rowsOfSection(updates.deletedRows, old);
            inserted = rowsOfSection(updates.insertedRows, mapped);
            // Each surviving section must balance. Example: 5 rows, delete {1}, insert {0, 2} must
            // leave 6 in the data source.
            const int expected =
                oldRows[static_cast<size_t>(old)] - static_cast<int>(deleted.size()) + static_cast<int>(inserted.size());
            consistent = expected == sections_[static_cast<size_t>(mapped)].rows();
        }
    }
    // On any mismatch the changes are dropped, with the geometry already rebuilt from the data
    // source, and everything on screen is reloaded.
    if (!consistent) {
        foundation::Log::write(QStringLiteral("TableView: row changes do not match the data source; reloading"));
        selectedRow_.reset();
        keyboardRow_.reset();
        recycleAllCells();
        dropSectionViews();
        layoutContent();
        return;
    }

    // Old path to new path; nullopt when the row or its whole section was deleted.
    const auto mapPath = [&](const IndexPath &old) -> std::optional<IndexPath> {
        const int section = sectionMap[static_cast<size_t>(old.section)];
        if (section < 0)
            return std::nullopt;
        const auto &deleted = deletedRows[static_cast<size_t>(old.section)];
        if (std::binary_search(deleted.begin(), deleted.end(), old.row))
            return std::nullopt;
        return IndexPath{section, mapRow(old.row, deleted, insertedRows[static_cast<size_t>(section)])};
    };

    QHash<IndexPath, TableViewCell *> kept;
    for (auto it = visibleCells_.cbegin(); it != visibleCells_.cend(); ++it) {
        const std::optional<IndexPath> moved = updates.reloadedRows.contains(it.key()) ? std::nullopt : mapPath(it.key());
        if (moved)
            kept.insert(*moved, it.value());
        else
            enqueue(it.value());
    }
    visibleCells_ = std::move(kept);
    // The selection and keyboard row follow their row; when that row was deleted they are cleared.
    if (selectedRow_)
        selectedRow_ = mapPath(*selectedRow_);
    if (keyboardRow_)
        keyboardRow_ = mapPath(*keyboardRow_);

    if (updates.animation != TableViewRowAnimation::None) {
        // Inserted rows and every row of an inserted section fade in, but only when layoutRows
        // makes a new cell for them in the next pass.
        rowsToFadeIn_ = updates.insertedRows;
        for (int section : insertedSections)
            for (int row = 0; row < sections_[static_cast<size_t>(section)].rows(); ++row)
                rowsToFadeIn_.insert(IndexPath{section, row});
    }
    // Section views are keyed by section index, which the changes may have shifted, so all are
    // dropped and asked for again.
    dropSectionViews();
    layoutContent();
}

// ---- selection --------------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(const IndexPath &indexPath, bool animated, TableViewScrollPosition position)
{
    ensureGeometry();
    // Nothing happens while selection is off or for a path outside the table.
    if (!allowsSelection_ || !isValidIndexPath(indexPath))
        return;
    // Only one row is selected at a time; the previous one is deselected without animation.
    if (selectedRow_ && *selectedRow_ != indexPath)
        deselectRowAtIndexPath(*selectedRow_, false);
    selectedRow_ = indexPath;
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    // The deselected row stays as the keyboard row, so the arrow keys continue from it.
    if (selectedRow_ == indexPath) {
        keyboardRow_ = selectedRow_;
        selectedRow_.reset();
    }
    // A row that is not selected can still be given here; only its cell's look changes.
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

void TableView::cellTapped(TableViewCell *cell)
{
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (!path || !allowsSelection_)
        return;
    // The row is selected before didSelectRow, so the delegate sees it as the selection.
    selectRowAtIndexPath(*path, false, TableViewScrollPosition::None);
    if (TableDelegate *delegate = delegate_.get())
        delegate->didSelectRow(*this, *path);
}

void TableView::cellAccessoryTapped(TableViewCell *cell)
{
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (!path)
        return;
    if (TableDelegate *delegate = delegate_.get())
        delegate->accessoryButtonTapped(*this, *path);
}

// ---- editing ----------------------------------------------------------------------------------

void TableView::commitDelete(const IndexPath &indexPath)
{
    TableDataSource *source = dataSource_.get();
    // Deleting needs the data source's consent for that row; the data source then carries out the
    // change.
    if (source && isValidIndexPath(indexPath) && source->canEditRow(*this, indexPath))
        source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, indexPath);
}

void TableView::cellContextMenuRequested(TableViewCell *cell, const QPoint &globalPosition)
{
    const std::optional<IndexPath> path = indexPathForCell(cell);
    TableDataSource *source = dataSource_.get();
    // The menu offers "More..." when the cell shows a detail button and "Delete" when the row is
    // editable; with neither, no menu opens.
    const bool editable = path && source && source->canEditRow(*this, *path);
    const bool hasDetails = !cell->detailButtonRect().isEmpty();
    if (!path || (!editable && !hasDetails))
        return;
    auto *menu = new QMenu(this);
    // The menu deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The row is looked up again when an action fires: the table may have changed meanwhile.
    QPointer<TableViewCell> target(cell);
    if (hasDetails)
        menu->addAction(tr("More..."), this, [this, target] {
            if (target)
                cellAccessoryTapped(target);
        });
    if (editable)
        menu->addAction(tr("Delete"), this, [this, target] {
            if (!target)
                return;
            if (const std::optional<IndexPath> current = indexPathForCell(target))
                commitDelete(*current);
        });
    menu->popup(globalPosition);
}

std::optional<IndexPath> TableView::rowAtDistance(const std::optional<IndexPath> &from, int distance) const
{
    // Rows counted across sections, as if the table were one long list.
    std::vector<int> firstRow;
    int total = 0;
    for (const SectionLayout &section : sections_) {
        firstRow.push_back(total);
        total += section.rows();
    }
    // A table with no rows has no row to move to.
    if (total == 0)
        return std::nullopt;
    int position = 0;
    if (from && from->section >= 0 && from->section < int(sections_.size()))
        position = std::clamp(firstRow[std::size_t(from->section)] + from->row + distance, 0, total - 1);
    else
        position = distance < 0 ? total - 1 : 0;
    int section = 0;
    while (section + 1 < int(firstRow.size()) && firstRow[std::size_t(section) + 1] <= position)
        ++section;
    return IndexPath::forRow(position - firstRow[std::size_t(section)], section);
}

void TableView::moveSelection(int distance)
{
    ensureGeometry();
    const std::optional<IndexPath> from = keyboardPosition();
    // With no current row, the distance is 0, so the first arrow press selects the first row
    // instead of moving.
    selectByKey(rowAtDistance(from, from ? distance : 0));
}

std::optional<IndexPath> TableView::keyboardPosition() const
{
    // The selection comes first; after a deselect, the row it left behind is used while it still
    // exists.
    if (selectedRow_)
        return selectedRow_;
    if (keyboardRow_ && isValidIndexPath(*keyboardRow_))
        return keyboardRow_;
    return std::nullopt;
}

void TableView::selectEdgeRow(bool last)
{
    ensureGeometry();
    // Without a starting row, a negative distance counts from the end.
    selectByKey(rowAtDistance(std::nullopt, last ? -1 : 0));
}

void TableView::selectByKey(const std::optional<IndexPath> &target)
{
    // Nothing moves while selection is off.
    if (!target || !allowsSelection_)
        return;
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    // Scrolls just enough to bring the row fully on screen.
    scrollToRowAtIndexPath(*target, TableViewScrollPosition::None, false);
}

void TableView::keyPressEvent(QKeyEvent *event)
{
    // The page size assumes every row has the default row height. Example: a 600 px viewport with
    // 44 px rows gives 600 / 44 = 13, less one, so 12 rows per Page Up or Page Down.
    const int page = std::max(1, static_cast<int>(viewport()->height() / std::max<qreal>(1, rowHeight_)) - 1);
    switch (event->key()) {
    case Qt::Key_Delete:
        // A copy: the data source may reload the table, which clears the selection, while it
        // still reads the row.
        if (const std::optional<IndexPath> row = selectedRow_)
            commitDelete(*row);
        return;
    case Qt::Key_Up:
        moveSelection(-1);
        return;
    case Qt::Key_Down:
        moveSelection(1);
        return;
    case Qt::Key_PageUp:
        moveSelection(-page);
        return;
    case Qt::Key_PageDown:
        moveSelection(page);
        return;
    case Qt::Key_Home:
        selectEdgeRow(false);
        return;
    case Qt::Key_End:
        selectEdgeRow(true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The row the keyboard is on, chosen again when the page came back without its selection.
        if (const std::optional<IndexPath> row = keyboardPosition(); row && isValidIndexPath(*row)) {
            if (!selectedRow_)
                selectByKey(row);
            if (TableDelegate *delegate = delegate_.get())
                delegate->didSelectRow(*this, *row);
        }
        return;
    case Qt::Key_Menu:
        // The menu only opens for a selected row whose cell is on screen, centred on that cell.
        if (selectedRow_) {
            if (TableViewCell *cell = cellForRowAtIndexPath(*selectedRow_))
                cellContextMenuRequested(cell, cell->mapToGlobal(cell->rect().center()));
        }
        return;
    default:
        break;
    }
    // Keys not handled above go to the scroll area, which may scroll.
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- scrolling --------------------------------------------------------------------------------

QPointF TableView::contentOffset() const
{
    return QPointF(0, viewportTop());
}

void TableView::setContentOffset(const QPointF &offset, bool animated)
{
    ensureGeometry();
    // A running scroll animation is stopped so the new offset is not overridden by it.
    if (scrollAnimation_) {
        scrollAnimation_->stop();
        scrollAnimation_->deleteLater();
        scrollAnimation_ = nullptr;
    }
    QScrollBar *bar = verticalScrollBar();
    // Rounded and clamped to the scroll range, so a target past either end stops at that end.
    const int target = std::clamp(static_cast<int>(std::lround(offset.y())), bar->minimum(), bar->maximum());
    if (!animated || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setStartValue(bar->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->setDuration(scrollAnimationMs);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animated value sets the scroll bar, and every change lays out through scrollContentsBy.
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    connect(scrollAnimation_, &QVariantAnimation::finished, this, [this] {
        scrollAnimation_->deleteLater();
        scrollAnimation_ = nullptr;
    });
    scrollAnimation_->start();
}

void TableView::scrollToRowAtIndexPath(const IndexPath &indexPath, TableViewScrollPosition position, bool animated)
{
    const QRectF row = rectForRowAtIndexPath(indexPath);
    // A null rectangle means the index path is not in the table.
    if (row.isNull())
        return;
    const qreal height = viewport()->height();
    const qreal top = viewportTop();
    qreal target = top;
    switch (position) {
    // Example: a row from 440 to 484 in a 300 px viewport: Top gives 440, Middle gives 462 − 150 =
    // 312, Bottom gives 484 − 300 = 184, each clamped later by setContentOffset.
    case TableViewScrollPosition::Top:
        target = row.top();
        break;
    case TableViewScrollPosition::Middle:
        target = row.center().y() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        target = row.bottom() - height;
        break;
    case TableViewScrollPosition::None:
        // Just enough to bring the row fully on screen.
        if (row.top() < top)
            target = row.top();
        else if (row.bottom() > top + height)
            target = row.bottom() - height;
        break;
    }
    setContentOffset(QPointF(0, target), animated);
}

// A control in a cell, a header or a footer that takes the keyboard comes fully into view, as a
// row chosen with the arrows does.
void TableView::scrollToWidget(const QWidget &widget)
{
    ensureGeometry();
    const QRect shown = QRect(widget.mapTo(viewport(), QPoint(0, 0)), widget.size());
    const qreal top = viewportTop();
    const qreal height = viewport()->height();
    // A widget above the viewport is brought to the top edge.
    if (shown.top() < 0)
        setContentOffset(QPointF(0, top + shown.top()), false);
    else if (shown.bottom() >= height)
        setContentOffset(QPointF(0, top + std::min<qreal>(shown.top(), shown.bottom() + 1 - height)), false);
}

void TableView::scrollContentsBy(int, int)
{
    // No pixels are scrolled; every cell and view is placed again from the new scroll bar value.
    layoutContent();
}

// ---- events -----------------------------------------------------------------------------------

void TableView::resizeEvent(QResizeEvent *)
{
    // Footer texts wrap, so their heights follow the width.
    if (geometryBuilt_)
        rebuildGeometry();
    // Also gives every row, header and footer the new width and updates the visible range.
    layoutContent();
}

void TableView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Layouts scheduled while hidden were skipped, so the table catches up here.
    layoutContent();
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    const bool ownView = watched == tableHeaderView_ || watched == tableFooterView_;
    // A resize of the table's header or footer view shifts every section below it. Resizes during
    // layout are ignored, as layoutTableViews itself resizes these views.
    if (ownView && event->type() == QEvent::Resize && geometryBuilt_ && !layingOut_) {
        const qreal before = contentHeight_;
        rebuildGeometry();
        // A full layout is needed only when the content height actually changed.
        if (!qFuzzyCompare(before, contentHeight_))
            layoutContent();
    }
    // The event is never consumed here.
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TableView::paintEvent(QPaintEvent *)
{
    // Cells, header and footer views are child widgets drawn over this; only the background and
    // the text titles are painted here.
    QPainter painter(viewport());
    if (backgroundColor_.alpha() > 0)
        painter.fillRect(viewport()->rect(), backgroundColor_);
    const qreal top = viewportTop();
    const qreal bottom = top + viewport()->height();
    const int width = viewport()->width();
    const QFont headerFont = titleFont(style_);
    const QFont footerFont = pixelFont(13);
    const QColor titleColor = style_ == TableViewStyle::Grouped ? groupedTitleColor : plainTitleColor;
    painter.setPen(titleColor);
    for (size_t section = 0; section < sections_.size(); ++section) {
        const SectionLayout &layout = sections_[section];
        // Sections are in y order, so those above the viewport are skipped and the loop stops at
        // the first one below it.
        if (layout.bottom() <= top)
            continue;
        if (layout.top >= bottom)
            break;
        const int index = static_cast<int>(section);
        // A title is drawn only when the section has a header height and no delegate view covers
        // it.
        if (!layout.headerTitle.isEmpty() && layout.headerHeight > 0 && !headerViewForSection(index)) {
            const QRectF area(0, layout.top - top, width, layout.headerHeight);
            if (style_ == TableViewStyle::Plain) {
                painter.fillRect(area, plainHeaderBackground);
                painter.setFont(headerFont);
                painter.drawText(area.adjusted(textMargin, 0, -textMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 layout.headerTitle);
            } else {
                painter.setFont(headerFont);
                // Grouped header titles are upper-cased and sit on the header's bottom edge, 7 px
                // above the section's rows.
                painter.drawText(area.adjusted(textMargin, 0, -textMargin, -7), Qt::AlignLeft | Qt::AlignBottom,
                                 layout.headerTitle.toUpper());
            }
        }
        if (!layout.footerTitle.isEmpty() && layout.footerHeight > 0 && !footerViewForSection(index)) {
            // Footer text starts 7 px below the footer's top, wraps within the text margins, and
            // uses 13 px text in both styles.
            const QRectF area(textMargin, layout.footerTop() - top + 7, width - 2 * textMargin, layout.footerHeight);
            painter.setFont(footerFont);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, layout.footerTitle);
        }
    }
}

} // namespace ui
