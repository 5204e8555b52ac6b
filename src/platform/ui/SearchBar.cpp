#include "ui/SearchBar.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {
constexpr int kMargin = 8;
} // namespace

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
    , field_(new QLineEdit(this))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ui--SearchBar { background-color: rgb(201, 201, 206); }"
                                 "QLineEdit { background: white; color: black; border: 1px solid rgb(190, 190, 195);"
                                 " border-radius: 6px; padding: 2px 6px; }"
                                 "QLineEdit:focus { border: 2px solid rgb(0, 122, 255); }"));
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &SearchBar::textChanged);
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

QSize SearchBar::sizeHint() const
{
    return QSize(320, standardHeight);
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !field_->text().isEmpty()) {
            field_->clear();
            return true;
        }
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
    field_->setGeometry(kMargin, kMargin, std::max(0, width() - 2 * kMargin), std::max(0, height() - 2 * kMargin));
}

} // namespace ui
