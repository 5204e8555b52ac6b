#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace foundation {

// Lets a second launch hand its files to the instance that is already running, the way the desktop
// opens an audio file with an application that is open. The channel is a local socket that only
// the same user can reach, named after the data folder so that separate homes never meet.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QString name = defaultName(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    static QString defaultName();

    // True when a running instance took the files (this process should then end).
    bool forwardToRunningInstance(const QStringList &files, int timeoutMs = 1000) const;
    // Starts answering later launches; false when the channel cannot be opened.
    bool listen();

signals:
    // Files handed over by a later launch, as absolute paths; empty when it only asked to be shown.
    void filesReceived(const QStringList &files);

private:
    void readMessage(QLocalSocket *socket);

    QString name_;
    QLocalServer *server_ = nullptr;
};

} // namespace foundation
