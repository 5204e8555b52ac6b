#pragma once

#include <QWidget>

class QLineEdit;

namespace ui {

// A search field on a grey band, 44 points high: a rounded text field with a placeholder and a
// clear button. Escape clears the text; Down hands the focus on to the next control (the list
// below, usually).
class SearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int standardHeight = 44;

    explicit SearchBar(QWidget *parent = nullptr);
    ~SearchBar() override;

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QLineEdit *textField() const { return field_; }

    QSize sizeHint() const override;

signals:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *field_;
};

} // namespace ui
