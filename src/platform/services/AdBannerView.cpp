/*
 * Gives the banner its fixed geometry at the origin, keeps it out of mouse and focus handling, and
 * appends each request it receives to its record.
 */
#include "services/AdBannerView.h"

namespace services {

AdBannerView::AdBannerView(const QPoint &origin, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(QRect(origin, standardSize));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void AdBannerView::loadRequest(const AdRequest &request)
{
    requests_.append(request);
}

} // namespace services
