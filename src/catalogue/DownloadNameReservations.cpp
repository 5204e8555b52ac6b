/*
 * Holds the full candidate paths that downloads have taken. reserveFree counts n up from 0 past
 * paths on disk, symbolic links and paths already taken, and release drops one.
 */
#include "catalogue/DownloadNameReservations.h"

#include "catalogue/DownloadFileName.h"

#include <QFileInfo>

int DownloadNameReservations::reserveFree(const QString &folder, const QString &name)
{
    int n = 0;
    for (;; ++n) {
        const QString path = DownloadFileName::candidate(folder, name, n);
        const QFileInfo info(path);
        // A dangling symbolic link reports false from exists(), so isSymLink keeps it from being
        // chosen.
        if (!info.exists() && !info.isSymLink() && !paths_.contains(path))
            break;
    }
    paths_.insert(DownloadFileName::candidate(folder, name, n));
    return n;
}

void DownloadNameReservations::release(const QString &path)
{
    paths_.remove(path);
}

bool DownloadNameReservations::isReserved(const QString &path) const
{
    return paths_.contains(path);
}
