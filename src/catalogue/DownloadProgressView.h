#pragma once

#include "ui/Label.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace services {
class SkinManager;
}

// The row view of one download: the name on top, a status line under it and a thin bar along the
// bottom filled in the skin's colour. While the download runs the status line reads the bytes
// received, the total, the percentage and the total in kilobytes; at the end the row shows either
// the name alone (finished) or "download failed".
class DownloadProgressView : public QWidget {
    Q_OBJECT
public:
    // The skin manager outlives the view.
    DownloadProgressView(const QRect &frame, const services::SkinManager &skins, QWidget *parent = nullptr);
    ~DownloadProgressView() override;

    // Replaces everything the view shows by a title label with the text.
    void setName(const QString &name);
    // Adds the status line with the text.
    void setPl(const QString &text);

    // The transfer's expected total; -1 while unknown. A resumed transfer reports the total of the
    // whole file, so the value is taken as it comes, never added up.
    void incrementDownloadSizeBy(qint64 totalBytes);
    // The bytes in the file so far and the expected total (-1 unknown): the status line and the bar.
    void setReceived(qint64 receivedBytes, qint64 totalBytes);
    // The fraction (0 to 1) of fileLength received.
    void setProgress(double progress);
    double progress() const { return progress_; }
    qint64 fileLength() const { return fileLength_; }

    // The finished look: the title lowered, no status line, an empty bar.
    void updateTableText();
    // The failed look: "download failed" and an empty bar.
    void updateFailedTableText();

    ui::Label *nameLabel() const { return nameLabel_; }
    ui::Label *pLab() const { return pLab_; }

    // "N bytes" up to 1024 bytes, then "1.00KB", "1.50MB" ... (two decimals, no space).
    static QString formatByteCount(quint64 count);
    // "512 bytes of 2.00KB (25.00%)  --  2Kb"; with no known total, what has arrived.
    static QString statusText(qint64 receivedBytes, qint64 totalBytes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setBarProgress(double progress);
    void layoutLabels();

    const services::SkinManager &skins_;
    QPointer<ui::Label> nameLabel_;
    QPointer<ui::Label> pLab_;
    qint64 fileLength_ = -1;
    double progress_ = 0;
    bool finishedLook_ = false;
};
