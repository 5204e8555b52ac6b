#include "ui/Window.h"

#include "ui/Application.h"
#include "ui/ViewController.h"

#include <QPalette>

namespace ui {

namespace {

QPointer<Window> &currentKeyWindow()
{
    static QPointer<Window> window;
    return window;
}

} // namespace

Window::Window(QWidget *parent)
    : ContainerView(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    const Application *application = Application::shared();
    setMinimumSize(minimumScreenSize(application ? application->userInterfaceIdiom() : UserInterfaceIdiom::Phone));
    resize(mainScreenBounds().size());
    setBackgroundColor(Qt::black);
    setLayoutHandler([this] { layoutRoot(); });
}

Window::~Window()
{
    setLayoutHandler(nullptr);
    if (root_ && root_->isViewLoaded())
        release(root_->view());
    if (root_ && root_->appearanceState() != ViewController::AppearanceState::Disappeared) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

QSize Window::screenSize(UserInterfaceIdiom idiom)
{
    return idiom == UserInterfaceIdiom::Pad ? QSize(768, 1024) : QSize(320, 568);
}

QSize Window::minimumScreenSize(UserInterfaceIdiom idiom)
{
    return idiom == UserInterfaceIdiom::Pad ? QSize(768, 600) : QSize(320, 480);
}

QRect Window::mainScreenBounds()
{
    const Application *application = Application::shared();
    const UserInterfaceIdiom idiom = application ? application->userInterfaceIdiom() : UserInterfaceIdiom::Phone;
    return QRect(QPoint(0, 0), screenSize(idiom));
}

Window *Window::keyWindow()
{
    return currentKeyWindow();
}

ViewController *Window::rootViewController() const
{
    return root_;
}

void Window::setRootViewController(ViewController *root)
{
    if (root == root_)
        return;
    const bool onScreen = isVisible();
    ViewController *previous = root_;
    std::unique_ptr<ViewController> previousOwned = std::move(ownedRoot_);
    if (onScreen && previous)
        previous->beginAppearanceTransition(false, false);
    if (onScreen && root)
        root->beginAppearanceTransition(true, false);
    if (previous && previous->isViewLoaded())
        release(previous->view());
    root_ = root;
    if (root) {
        host(root->view());
        layoutRoot();
    }
    if (onScreen && previous)
        previous->endAppearanceTransition();
    if (onScreen && root)
        root->endAppearanceTransition();
}

void Window::setRootViewController(std::unique_ptr<ViewController> root)
{
    ViewController *screen = root.get();
    setRootViewController(screen);
    ownedRoot_ = std::move(root);
}

QColor Window::backgroundColor() const
{
    return backgroundColor_;
}

void Window::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void Window::makeKeyAndVisible()
{
    currentKeyWindow() = this;
    show();
}

bool Window::isKeyWindow() const
{
    return currentKeyWindow() == this;
}

void Window::showEvent(QShowEvent *event)
{
    ContainerView::showEvent(event);
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent *event)
{
    ContainerView::hideEvent(event);
    if (root_) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

void Window::layoutRoot()
{
    if (root_ && root_->isViewLoaded())
        root_->view()->setGeometry(rect());
}

} // namespace ui
