#pragma once

#include "ui/DelegatePointer.h"
#include "ui/SearchBarDelegate.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace ui {

// A search field on a grey band, 44 points high: a rounded text field with a placeholder and a
// clear button, and a "Cancel" button at its right end while showsCancelButton is on. Enter is the
// search button; Escape clears the text, or with the text already empty is the cancel button; Down
// hands the focus on to the next control (the list below, usually). The delegate, when there is
// one, hears of the field taking the focus, the search button and the cancel button.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int standardHeight = 44;

    explicit SearchBar(QWidget *parent = nullptr);
    ~SearchBar() override;

    SearchBarDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(SearchBarDelegate *delegate) { delegate_.reset(delegate); }

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QLineEdit *textField() const { return field_; }

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    QPushButton *cancelButton() const { return cancel_; }

    // The keyboard focus: taking it begins editing, giving it up ends it.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    QSize sizeHint() const override;

signals:
    void textChanged(const QString &text);
    // The field took the focus: typing is about to start.
    void editingBegan();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void cancelClicked();

    DelegatePointer<SearchBarDelegate> delegate_;
    QLineEdit *field_;
    QPushButton *cancel_;
    bool showsCancel_ = false;
    // Set from a mouse press that focuses the field until its release: the field keeps its width
    // meanwhile, so the press and the release land on the same control.
    bool layoutHeldForClick_ = false;
};

} // namespace ui
