#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

// A button of a navigation bar: a custom view (which handles its own touches), a text, or one of
// the system kinds, drawn by the bar in its tint colour. A tap on a text or system item runs its
// action. The item owns its custom view.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    // The values are the platform's own numbers for these kinds.
    enum class SystemItem { Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, Action = 9 };
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    using Action = std::function<void()>;

    explicit BarButtonItem(QWidget *customView, QObject *parent = nullptr);
    BarButtonItem(const QString &title, Style style, QObject *parent = nullptr);
    explicit BarButtonItem(SystemItem systemItem, QObject *parent = nullptr);
    ~BarButtonItem() override;

    QWidget *customView() const;
    QString title() const;
    void setTitle(const QString &title);
    Style style() const;
    std::optional<SystemItem> systemItem() const;
    // The text a text or text-kind system item shows; empty for icon kinds and custom views.
    QString displayedTitle() const;

    bool isEnabled() const;
    void setEnabled(bool enabled);
    // The item's own tint; invalid means the bar's tint.
    QColor tintColor() const;
    void setTintColor(const QColor &color);

    // The action runs on every tap, as a receiver of triggered, while the target lives (without a
    // target, while the item does); it replaces the action set before.
    void setAction(QObject *target, Action action);
    // What a tap on a text or system item does.
    void trigger();

signals:
    void triggered();
    // Anything the bar draws for this item changed.
    void changed();

private:
    QPointer<QWidget> customView_;
    QString title_;
    Style style_ = Style::Plain;
    std::optional<SystemItem> systemItem_;
    bool enabled_ = true;
    QColor tintColor_;
    QMetaObject::Connection action_;
};

} // namespace ui
