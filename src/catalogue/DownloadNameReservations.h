#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

// The file names in the music folder that downloads under way have taken, so that two downloads
// of one name started together get two files: a download takes its name when it starts and gives
// it back when it ends. The download queue owns the reservations of its downloads; a download made
// on its own is handed some by its maker, which outlive it.
//
// Reservations are not shared between owners. They only keep titles apart while the files are
// still on their way; a file lands under a name nothing has taken on disk whatever was reserved
// (see DownloadFinisher), so downloads of two owners into one folder never replace each other's
// files. Main thread only.
class DownloadNameReservations {
public:
    DownloadNameReservations() = default;
    Q_DISABLE_COPY_MOVE(DownloadNameReservations)

    // The first n whose candidate (DownloadFileName::candidate) is neither on disk nor reserved
    // here; reserves it.
    int reserveFree(const QString &folder, const QString &name);
    void release(const QString &path);
    bool isReserved(const QString &path) const;

private:
    QSet<QString> paths_;
};
