#pragma once

#include "ui/ViewController.h"

#include <QUrl>

namespace services {

// The in-app web browser, as the desktop offers it: the page opens in the system browser when the
// screen first appears; the screen itself names the address and can open it again.
class WebBrowser : public ui::ViewController {
    Q_OBJECT

public:
    explicit WebBrowser(const QUrl &url, QObject *parent = nullptr);
    ~WebBrowser() override;

    QUrl url() const { return url_; }
    // How many times the address was handed to the browser.
    int timesOpened() const { return timesOpened_; }
    bool openInBrowser();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    QUrl url_;
    int timesOpened_ = 0;
    bool openedOnce_ = false;
};

} // namespace services
