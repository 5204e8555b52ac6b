/*
 * Shows a screen that hands its address to the system browser through UrlOpener the first time it
 * appears, and offers a button to hand it on again. Each hand-off that succeeds, whether automatic
 * or from the button, is counted in timesOpened.
 */
#include "services/WebBrowser.h"

#include "services/UrlOpener.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QVBoxLayout>

namespace services {

WebBrowser::WebBrowser(const QUrl &url, QObject *parent) : ui::ViewController(parent), url_(url)
{
    // Addresses without a host, such as mailto: or file addresses, show their whole text as the
    // title.
    setTitle(url.host().isEmpty() ? url.toDisplayString() : url.host());
}

WebBrowser::~WebBrowser() = default;

bool WebBrowser::openInBrowser()
{
    // A failed hand-off has already shown an alert and is not counted.
    if (!UrlOpener::openUrlOrAlert(url_))
        return false;
    ++timesOpened_;
    return true;
}

void WebBrowser::viewDidLoad()
{
    QWidget *page = view();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 60, 24, 24);
    layout->setSpacing(14);

    auto *notice = new ui::Label(tr("This page opens in your web browser."), page);
    notice->setFont(ui::Font::boldSystemFont(17));
    notice->setTextAlignment(Qt::AlignHCenter);
    notice->setNumberOfLines(0);
    layout->addWidget(notice);

    auto *address = new ui::Label(url_.toDisplayString(), page);
    address->setFont(ui::Font::systemFont(13));
    address->setTextColor(QColor(109, 109, 114));
    address->setTextAlignment(Qt::AlignHCenter);
    address->setNumberOfLines(0);
    layout->addWidget(address);

    auto *again = new ui::Button(ui::Button::Type::System, page);
    again->setObjectName(QStringLiteral("openAgain"));
    again->setTitle(tr("Open Again"));
    // The page's one control is reached with Tab and pressed with Enter or Space.
    again->setFocusPolicy(Qt::StrongFocus);
    connect(again, &ui::Button::touchUpInside, this, [this] { openInBrowser(); });
    layout->addWidget(again, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void WebBrowser::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (openedOnce_)
        return;
    // The flag is set before opening, so a first hand-off that fails is not retried when the
    // screen appears again; the button remains for that.
    openedOnce_ = true;
    openInBrowser();
}

} // namespace services
