/*
 * Builds a search field with an optional Cancel button, laying both out by hand, and reports to a
 * delegate and through signals. An event filter on the field turns focus and Escape and Down keys
 * into delegate calls and actions. When the mouse gives the field focus, the filter is also
 * installed on the whole application until the button release, and relayout is held until then, so
 * a layout change asked for during the click does not move what was pressed.
 */
#include "ui/SearchBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {
constexpr int kMargin = 8;
constexpr int kGap = 6;
} // namespace

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
    , field_(new QLineEdit(this))
    , cancel_(new QPushButton(tr("Cancel"), this))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ui--SearchBar { background-color: rgb(201, 201, 206); }"
                                 "QLineEdit { background: white; color: black; border: 1px solid rgb(190, 190, 195);"
                                 " border-radius: 6px; padding: 2px 6px; }"
                                 "QLineEdit:focus { border: 2px solid rgb(0, 122, 255); }"
                                 "QPushButton { color: rgb(0, 122, 255); background: transparent; border: none;"
                                 " padding: 0 4px; }"
                                 "QPushButton:focus { text-decoration: underline; }"));
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    // textChanged fires for every change, including setText, while the delegate below hears only
    // user edits through textEdited.
    connect(field_, &QLineEdit::textChanged, this, &SearchBar::textChanged);
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (SearchBarDelegate *d = delegate())
            d->searchBarSearchButtonClicked(*this);
    });
    connect(field_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (SearchBarDelegate *d = delegate())
            d->searchBarTextDidChange(*this, text);
    });
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &SearchBar::cancelClicked);
    // Focus given to the bar passes to the field.
    setFocusProxy(field_);
    resize(320, standardHeight);
}

SearchBar::~SearchBar() = default;

QString SearchBar::text() const
{
    return field_->text();
}

void SearchBar::setText(const QString &text)
{
    field_->setText(text);
}

QString SearchBar::placeholder() const
{
    return field_->placeholderText();
}

void SearchBar::setPlaceholder(const QString &placeholder)
{
    field_->setPlaceholderText(placeholder);
}

void SearchBar::setShowsCancelButton(bool shows, bool animated)
{
    Q_UNUSED(animated);
    // An unchanged setting does no relayout.
    if (showsCancel_ == shows)
        return;
    showsCancel_ = shows;
    relayout();
}

bool SearchBar::becomeFirstResponder()
{
    field_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool SearchBar::resignFirstResponder()
{
    field_->clearFocus();
    return true;
}

bool SearchBar::isFirstResponder() const
{
    return field_->hasFocus();
}

QSize SearchBar::sizeHint() const
{
    return QSize(320, standardHeight);
}

void SearchBar::cancelClicked()
{
    if (SearchBarDelegate *d = delegate())
        d->searchBarCancelButtonClicked(*this);
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    // The application-wide filter sees every event, so a release anywhere ends the hold; the
    // queued relayout then runs after the release is delivered.
    if (layoutHeldForClick_ && event->type() == QEvent::MouseButtonRelease) {
        // The click that gave the field the focus ends here: the layout changes once the release
        // has reached what was pressed (the clear button, say) where it stood at the press.
        layoutHeldForClick_ = false;
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &SearchBar::relayout, Qt::QueuedConnection);
    }
    if (watched == field_ && event->type() == QEvent::FocusIn) {
        // Only mouse focus holds the layout; a second FocusIn during a hold installs the filter no
        // second time.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason && !layoutHeldForClick_) {
            layoutHeldForClick_ = true;
            qApp->installEventFilter(this);
        }
        // The delegate runs after the hold is set, so a cancel button it shows now waits for the
        // release.
        if (SearchBarDelegate *d = delegate())
            d->searchBarTextDidBeginEditing(*this);
        emit editingBegan();
    }
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape first clears the text; a second Escape on an empty field counts as Cancel when
        // there is a delegate.
        if (key->key() == Qt::Key_Escape && !field_->text().isEmpty()) {
            field_->clear();
            return true;
        }
        if (key->key() == Qt::Key_Escape && delegate()) {
            cancelClicked();
            return true;
        }
        // Down moves focus on from the field, for example into a results list.
        if (key->key() == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SearchBar::relayout()
{
    // A skipped layout is redone by the queued call after the release.
    if (layoutHeldForClick_)
        return;
    cancel_->setVisible(showsCancel_);
    // Worked case: 320x44 with a 60-wide button: the field is 28 high, the button spans 252 to
    // 312, and the field runs from 8 with width 238.
    const int fieldHeight = std::max(0, height() - 2 * kMargin);
    int fieldRight = width() - kMargin;
    if (showsCancel_) {
        const int cancelWidth = cancel_->sizeHint().width();
        cancel_->setGeometry(fieldRight - cancelWidth, kMargin, cancelWidth, fieldHeight);
        fieldRight -= cancelWidth + kGap;
    }
    field_->setGeometry(kMargin, kMargin, std::max(0, fieldRight - kMargin), fieldHeight);
}

} // namespace ui
