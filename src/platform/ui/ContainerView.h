#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

// A view that shows widgets it does not own: the views of borrowed screens, the custom views of
// bar items. Qt deletes a widget's children with it; a container view hands every hosted widget
// back (unparented and hidden) before that can happen, so a borrowed screen keeps its view.
class ContainerView : public QWidget {
    Q_OBJECT
public:
    explicit ContainerView(QWidget *parent = nullptr);
    ~ContainerView() override;

    // Makes the widget a child of this view and shows it.
    void host(QWidget *widget);
    // Unparents and hides a hosted widget; other widgets are left alone.
    void release(QWidget *widget);
    bool isHosting(const QWidget *widget) const;
    QList<QWidget *> hostedWidgets() const;

signals:
    // Sent after every resize, so the owner can lay out what it hosts.
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void prune();

    QList<QPointer<QWidget>> hosted_;
};

} // namespace ui
