/*
 * Builds the key label and the text field as children of the cell's content view. It lays them out
 * by hand whenever that view is resized, through an event filter installed on it.
 */
#include "library/GREditableImportTableViewCell.h"

#include "ui/Font.h"
#include "ui/Label.h"

#include <QEvent>
#include <QLineEdit>

GREditableImportTableViewCell::GREditableImportTableViewCell(const QString &reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
    , keyLabel_(new ui::Label(contentView()))
    , textField_(new QLineEdit(contentView()))
{
    keyLabel_->setFont(ui::Font::boldSystemFont(12));
    keyLabel_->setTextColor(QColor(82, 102, 145));
    keyLabel_->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textField_->setFont(ui::Font::systemFont(15));
    textField_->setFrame(false);
    // Autocorrection off: the platform's hint for text that is not prose.
    textField_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    textField_->setStyleSheet(QStringLiteral("background: transparent;"));
    // Return takes the focus off the field, so pressing it ends editing.
    connect(textField_, &QLineEdit::returnPressed, textField_, [field = textField_] { field->clearFocus(); });
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Without this filter layoutFields would never run, and the label and field would never be
    // placed.
    contentView()->installEventFilter(this);
}

GREditableImportTableViewCell::~GREditableImportTableViewCell() = default;

bool GREditableImportTableViewCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == contentView() && event->type() == QEvent::Resize)
        layoutFields();
    // Every event still goes on to the base filter, so the cell's own handling is kept.
    return ui::TableViewCell::eventFilter(watched, event);
}

void GREditableImportTableViewCell::layoutFields()
{
    const QSize size = contentView()->size();
    keyLabel_->setGeometry(0, 0, labelWidth, size.height());
    const int fieldLeft = labelWidth + gap;
    // For example, a content width of 320 puts the field at x = 98 with width 320 - 98 - 15 = 207.
    // qMax keeps narrower rows at width 0.
    textField_->setGeometry(fieldLeft, 0, qMax(0, size.width() - fieldLeft - rightMargin), size.height());
}
