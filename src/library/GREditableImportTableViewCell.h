#pragma once

#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <QLineEdit>
#include <QPointer>

// A field row of the import form: a key label on the left, right-aligned in the accent colour, and
// beside it, where a detail text would stand, a text field that runs to the row's right edge
// (less 15 points), in the detail text's font and colour, without autocorrection.
class GREditableImportTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit GREditableImportTableViewCell(const QString &reuseIdentifier = QStringLiteral("Cell"));
    ~GREditableImportTableViewCell() override;

    ui::Label *keyLabel() const { return keyLabel_; }
    QLineEdit *textField() const { return textField_; }

    static constexpr int labelWidth = 90;
    static constexpr int gap = 8;
    static constexpr int rightMargin = 15;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutFields();

    QPointer<ui::Label> keyLabel_;
    QPointer<QLineEdit> textField_;
};
