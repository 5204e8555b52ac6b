#pragma once

#include "foundation/Lifetime.h"

#include <QString>

class DownloadObject;

// Hears the end of each download, successful or not; `path` is where the file is (or would have
// been).
class DownloadObjectDelegate : public foundation::Lifetime {
public:
    virtual ~DownloadObjectDelegate() = default;
    virtual void downloadFinished(DownloadObject &download, const QString &path) = 0;
};
