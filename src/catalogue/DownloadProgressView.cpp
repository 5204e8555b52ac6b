/*
 * Draws one download's row: a title label, an optional status label under it, and a rounded
 * progress bar painted along the bottom edge. setReceived and setProgress refresh the status text
 * and the bar together, and setBarProgress stores the clamped fraction and repaints. setName and
 * setPl rebuild the labels, and updateTableText and updateFailedTableText switch the row to its
 * end looks. layoutLabels places whichever labels exist after each change and on resize. Mouse
 * events pass through to the widgets beneath.
 */
#include "catalogue/DownloadProgressView.h"

#include "foundation/Log.h"
#include "services/SkinManager.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int labelLeft = 15;

QColor barFillColor(const services::SkinManager &skins)
{
    const QColor skin = skins.colorForKey(QStringLiteral("mainSegment"));
    // An invalid colour means the skin has no such key, so a fixed blue is used instead.
    return skin.isValid() ? skin : QColor(0, 122, 255);
}

void fillRounded(QPainter &painter, const QRectF &rect, const QColor &color)
{
    // A bar at progress 0 has zero width and is skipped rather than drawn as an empty path.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainterPath path;
    // Half the shorter side gives fully round caps: the 3-high fill gets a radius of 1.5.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

DownloadProgressView::DownloadProgressView(const QRect &frame, const services::SkinManager &skins, QWidget *parent)
    : QWidget(parent)
    , skins_(skins)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DownloadProgressView::~DownloadProgressView() = default;

void DownloadProgressView::setName(const QString &name)
{
    // Every direct child is deleted, the status label included. Because the QPointer then reads
    // null, later progress updates change only the bar until setPl runs again.
    const QList<QWidget *> subviews = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *subview : subviews) {
        foundation::Log::write(QStringLiteral("Removing subview %1").arg(QString::fromLatin1(subview->metaObject()->className())));
        delete subview;
    }
    nameLabel_ = new ui::Label(name, this);
    nameLabel_->setFont(ui::Font::boldSystemFont(15));
    nameLabel_->show();
    // Resetting the flag puts the new title back in its upper position.
    finishedLook_ = false;
    layoutLabels();
}

void DownloadProgressView::setPl(const QString &text)
{
    // Deleting a null QPointer does nothing, so the first call and later replacements share this
    // path.
    delete pLab_;
    pLab_ = new ui::Label(text, this);
    pLab_->setFont(ui::Font::systemFont(13));
    pLab_->setTextColor(Qt::lightGray);
    pLab_->show();
    layoutLabels();
}

void DownloadProgressView::incrementDownloadSizeBy(qint64 totalBytes)
{
    // The total is stored as it comes, not added to the old one. A negative unknown total is
    // logged as 0.
    fileLength_ = totalBytes;
    foundation::Log::write(QStringLiteral("incrementDownloadSizeBy %1Kb").arg(std::max<qint64>(totalBytes, 0) / 1024));
}

void DownloadProgressView::setReceived(qint64 receivedBytes, qint64 totalBytes)
{
    // A negative total keeps the length already known. For example, 512 of 2048 bytes fills a
    // quarter of the bar, and with no known length the bar stays empty.
    if (totalBytes >= 0)
        fileLength_ = totalBytes;
    if (pLab_)
        pLab_->setText(statusText(receivedBytes, fileLength_));
    setBarProgress(fileLength_ > 0 ? double(receivedBytes) / double(fileLength_) : 0.0);
}

void DownloadProgressView::setProgress(double progress)
{
    // NaN and infinities become 0 before clamping. With fileLength 2048, a progress of 0.5 shows
    // 1024 received; an unknown length of -1 counts as 0 bytes.
    progress = std::clamp(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0);
    const auto received = qint64(std::floor(double(std::max<qint64>(fileLength_, 0)) * progress));
    if (pLab_)
        pLab_->setText(statusText(received, fileLength_));
    setBarProgress(progress);
}

void DownloadProgressView::setBarProgress(double progress)
{
    progress_ = std::clamp(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0);
    update();
}

void DownloadProgressView::updateTableText()
{
    finishedLook_ = true;
    // Deleting the label nulls pLab_, so layoutLabels places only the title, at y 15.
    delete pLab_;
    layoutLabels();
    setBarProgress(0);
}

void DownloadProgressView::updateFailedTableText()
{
    // The status label may be gone after setName or updateTableText, so an empty one is made
    // first; pLab_ is non-null afterwards.
    if (!pLab_)
        setPl(QString());
    pLab_->setText(tr("download failed"));
    setBarProgress(0);
}

QString DownloadProgressView::formatByteCount(quint64 count)
{
    static const char *const units[] = {" bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(count);
    int exponent = 0;
    // The loop divides only while the value exceeds 1024, so 1024 stays "1024 bytes" while 1536
    // becomes "1.50KB". Exponent 6 (EB) is the ceiling.
    while (value > 1024 && exponent < 6) {
        value *= 1.0 / 1024;
        ++exponent;
    }
    const QString digits = exponent == 0 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
    return digits + QLatin1String(units[exponent]);
}

QString DownloadProgressView::statusText(qint64 receivedBytes, qint64 totalBytes)
{
    // Negative counts read as 0, and a zero total shows 0% rather than dividing by zero. For 512
    // of 2048 the result is "512 bytes of 2.00KB (25.00%)  --  2Kb".
    const auto received = quint64(std::max<qint64>(receivedBytes, 0));
    if (totalBytes < 0)
        return tr("%1 of unknown size").arg(formatByteCount(received));
    const double percent = totalBytes > 0 ? 100.0 * double(received) / double(totalBytes) : 0.0;
    return QStringLiteral("%1 of %2 (%3%)  --  %4Kb")
        .arg(formatByteCount(received), formatByteCount(quint64(totalBytes)), QString::number(percent, 'f', 2))
        .arg(totalBytes / 1024);
}

void DownloadProgressView::layoutLabels()
{
    // Leaves 15 points on each side, never a negative width.
    const int labelWidth = std::max(0, width() - labelLeft * 2);
    if (nameLabel_)
        nameLabel_->setGeometry(labelLeft, finishedLook_ ? 15 : 5, labelWidth, finishedLook_ ? 16 : 14);
    if (pLab_)
        pLab_->setGeometry(labelLeft, 18, labelWidth, 20);
}

void DownloadProgressView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

void DownloadProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const qreal x = area.x();
    const qreal y = area.y();
    const qreal w = area.width();
    const qreal h = area.height();
    // The track is 8 high; it sits 3 points higher than a 5-point strip would, so none of it is cut.
    fillRounded(painter, QRectF(x + 10, y + h - 8, w - 15, 8), QColor(220, 220, 224));
    // The fill sits 1 point inside the track and is 3 high. For a width of 320 the track is 305
    // wide and a full fill is floor(298) = 298.
    const qreal length = std::floor(progress_ * std::floor(std::max<qreal>(w - 22, 0)));
    fillRounded(painter, QRectF(x + 11, y + h - 7, length, 3), barFillColor(skins_));
}
