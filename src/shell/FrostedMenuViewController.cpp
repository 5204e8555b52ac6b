/*
 * The side menu shows a plain table of three sections (three rows in the first, one in each of the
 * others) and is that table's own delegate and data source. A row's position is mapped to a screen
 * by destinationFor. didSelectRow wraps that screen in a new FrostedNavigationController, hands it
 * to the enclosing side-menu container and closes the menu. The Downloads row carries the
 * downloads screen's tab-item badge and is redrawn whenever that item changes. Row text colour is
 * chosen from the current skin just before each cell shows.
 */
#include "shell/FrostedMenuViewController.h"

#include "common/SkinSteps.h"
#include "shell/FrostedNavigationController.h"

#include "ui/Font.h"
#include "ui/IndexPath.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TabBarItem.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kCellIdentifier = QStringLiteral("Cell");
constexpr qreal kRowHeight = 54;
constexpr int kBarHeight = 34;
// The header bars' grey at 60% opacity: qRound(0.6 * 255) = qRound(153.0) = 153.
const QColor kBarColor(167, 167, 167, qRound(0.6 * 255));
const QColor kLightSkinRowText(62, 68, 75);

// The label belongs to parent through Qt parenting and is sized to its text; callers here never
// use the returned pointer.
QLabel *headerLabel(const QString &text, QWidget *parent, QPoint origin)
{
    auto *label = new QLabel(text, parent);
    label->setFont(ui::Font::systemFont(15));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->adjustSize();
    label->move(origin);
    return label;
}

// The grey band behind a section title.
std::unique_ptr<QWidget> makeBar(int width)
{
    auto bar = std::make_unique<QWidget>();
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground set, so
    // without this line the bar would stay clear.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4);")
                           .arg(kBarColor.red())
                           .arg(kBarColor.green())
                           .arg(kBarColor.blue())
                           .arg(kBarColor.alpha()));
    // The width is fixed when the bar is made; the bar is not resized afterwards by anything here.
    bar->setGeometry(0, 0, width, kBarHeight);
    return bar;
}
// A count in a red capsule, as tab badges look.
QWidget *makeBadge(const QString &text)
{
    auto *badge = new QLabel(text);
    badge->setFont(ui::Font::boldSystemFont(13));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: white; background: rgb(255, 59, 48); border-radius: 10px;"
                                        " padding: 0 6px;"));
    // A height of 20 with a 10px radius gives rounded ends, and the minimum width of 20 makes a
    // one-digit count a circle; adjustSize widens the label for longer counts.
    badge->setFixedHeight(20);
    badge->setMinimumWidth(20);
    badge->adjustSize();
    // A screen reader hears, for a badge of "3", "3 downloads running".
    badge->setAccessibleName(QCoreApplication::translate("FrostedMenuViewController", "%1 downloads running").arg(text));
    return badge;
}
} // namespace

FrostedMenuViewController::FrostedMenuViewController(const Destinations &destinations,
                                                     const services::SkinManager &skins, QObject *parent)
    : ui::ViewController(parent)
    , featured_(destinations.featured)
    , search_(destinations.search)
    , downloads_(destinations.downloads)
    , library_(destinations.library)
    , settings_(destinations.settings)
    , skins_(skins)
{
}

// Section 0 rows 0, 1 and 2 lead to featured, search and downloads; in sections 1 and 2 only row 0
// leads anywhere (library with its bar hidden, settings). Any other position gives an empty
// Destination. A QPointer whose screen was destroyed reads null, so that row acts like one without
// a screen and only closes the menu.
FrostedMenuViewController::Destination FrostedMenuViewController::destinationFor(const ui::IndexPath &indexPath) const
{
    if (indexPath.section == 0) {
        switch (indexPath.row) {
        case 0:
            return {featured_};
        case 1:
            return {search_};
        case 2:
            return {downloads_};
        default:
            return {};
        }
    }
    // Past section 0 every section has one row, so any other row leads nowhere.
    if (indexPath.row != 0)
        return {};
    if (indexPath.section == 1)
        return {library_, true};
    if (indexPath.section == 2)
        return {settings_};
    return {};
}

void FrostedMenuViewController::loadView()
{
    setView(new ui::TableView(ui::TableViewStyle::Plain));
}

ui::TableView *FrostedMenuViewController::tableView() const
{
    // view() is not const, hence the const_cast; qobject_cast yields null if the root view is not
    // the TableView made in loadView.
    return qobject_cast<ui::TableView *>(const_cast<FrostedMenuViewController *>(this)->view());
}

void FrostedMenuViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    ui::TableView *table = tableView();
    table->setDelegate(this);
    table->setDataSource(this);
    // A transparent background that is not marked opaque lets whatever lies behind the menu show
    // through the table.
    table->setBackgroundColor(Qt::transparent);
    table->setAttribute(Qt::WA_OpaquePaintEvent, false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The running downloads are counted on the Downloads row, where the desktop shows the badge.
    if (downloads_) {
        // The connection is made only if the downloads screen exists when the view loads, and it
        // is dropped along with this menu because the menu is the context object.
        connect(ui::TabBarItem::of(downloads_), &ui::TabBarItem::changed, this, [this] {
            tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(2, 0)}, ui::TableViewRowAnimation::None);
        });
    }
}

QString FrostedMenuViewController::headerText(int section)
{
    switch (section) {
    case 0:
        return tr("Featured");
    case 1:
        return tr("Library");
    case 2:
        return tr("Settings");
    default:
        return {};
    }
}

QString FrostedMenuViewController::rowText(const ui::IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        // The list is built and translated on the first call and then kept for the life of the
        // process; value() returns an empty string for a row past the three.
        static const QStringList rows{tr("Featured"), tr("Search"), tr("Downloads")};
        return rows.value(indexPath.row);
    }
    // In sections 1 and 2, row 0 repeats the section's header text.
    return indexPath.row == 0 ? headerText(indexPath.section) : QString();
}

int FrostedMenuViewController::numberOfSections(ui::TableView &)
{
    // The counts here and in numberOfRowsInSection must agree with destinationFor and rowText.
    return 3;
}

int FrostedMenuViewController::numberOfRowsInSection(ui::TableView &, int section)
{
    return section == 0 ? 3 : 1;
}

std::unique_ptr<ui::TableViewCell> FrostedMenuViewController::cellForRow(ui::TableView &tableView,
                                                                         const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel()->setText(rowText(indexPath));
    // A reused cell may still hold the badge from the Downloads row, so the accessory is cleared
    // before it is decided again.
    cell->setAccessoryView(nullptr);
    if (indexPath == ui::IndexPath::forRow(2, 0) && downloads_) {
        const QString badge = ui::TabBarItem::of(downloads_)->badgeValue();
        // An empty badge value means no downloads are running, and then no badge is shown.
        if (!badge.isEmpty())
            cell->setAccessoryView(makeBadge(badge));
    }
    return cell;
}

qreal FrostedMenuViewController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return kRowHeight;
}

qreal FrostedMenuViewController::heightForHeader(ui::TableView &, int section)
{
    // The first header is taller than the others to leave room for the gap above its bar; every
    // other header is just the bar.
    return section == 0 ? 50 : kBarHeight;
}

std::unique_ptr<QWidget> FrostedMenuViewController::viewForHeader(ui::TableView &tableView, int section)
{
    const int width = tableView.viewport()->width();
    if (section != 0) {
        std::unique_ptr<QWidget> bar = makeBar(width);
        // The label sits at (10, 8) inside the bar, which owns it.
        headerLabel(headerText(section), bar.get(), {10, 8});
        return bar;
    }
    // The first header stands lower: its bar starts 20 points down a clear header and follows the
    // header's width.
    auto header = std::make_unique<QWidget>();
    header->setGeometry(0, 0, width, kBarHeight);
    auto *layout = new QVBoxLayout(header.get());
    layout->setContentsMargins(0, 20, 0, 0);
    // The released bar is owned by header once addWidget reparents it to the layout's widget.
    QWidget *bar = makeBar(width).release();
    bar->setFixedHeight(kBarHeight);
    layout->addWidget(bar);
    layout->addStretch();
    // The bar sits 20 points down, so a y of 27 − 20 = 7 inside the bar puts the text 27 points
    // below the top of the header.
    headerLabel(headerText(section), bar, {10, 27 - 20});
    return header;
}

// Colour and font are set here rather than in cellForRow, so each row picks up the skin current at
// the moment it shows: white on the dark skin, otherwise kLightSkinRowText.
void FrostedMenuViewController::willDisplayCell(ui::TableView &, ui::TableViewCell &cell, const ui::IndexPath &)
{
    cell.setBackgroundColor(Qt::transparent);
    cell.textLabel()->setTextColor(skin::isCurrent(skins_, skin::dark) ? QColor(Qt::white) : kLightSkinRowText);
    cell.textLabel()->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 17));
}

// Every selection builds a new navigation controller around the screen, which it borrows through
// its raw pointer. With no container, the only effect is the deselection, and the menu closes even
// for a row without a screen.
void FrostedMenuViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto *container = ui::SideMenuContainer::of(this);
    const Destination destination = destinationFor(indexPath);
    if (destination.screen && container) {
        auto navigation = std::make_unique<FrostedNavigationController>(destination.screen, skins_);
        if (destination.hidesBar)
            navigation->setNavigationBarHidden(true);
        container->setContentViewController(std::move(navigation));
    }
    if (container)
        container->hideMenuViewController();
}
