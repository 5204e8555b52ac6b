#pragma once

#include <QString>
#include <QVariantMap>

class QObject;

// The listener of the outside media-import framework, which hands a file to the device's own media
// library. No such framework exists on this platform: nothing starts an import, so no callback
// ever runs. The screens that would hear of an import keep the interface.
class GremlinListener {
public:
    virtual ~GremlinListener() = default;

    // `info` describes the imported file; its "path" entry names it.
    virtual void gremlinImportWasSuccessful(const QVariantMap &info) = 0;
    // `import` is the framework's import job; the text is the error's localized description.
    virtual void gremlinImportDidFailWithError(QObject *import, const QString &errorDescription) = 0;
};
