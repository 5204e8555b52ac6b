#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace foundation {

// Lets a second launch hand its files to the instance that is already running, the way the desktop
// opens an audio file with an application that is open. The channel is a local socket that only
// the same user can reach, named after the data folder so that separate homes never meet.
//
// Which process is the running instance is settled by a lock file beside the socket, held for the
// life of the channel: only the holder may remove a socket name and listen, so two launches at the
// same moment can never both become the running instance. A lock left by a process that died is
// taken over.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Running,    // this process holds the lock and answers later launches
        HandedOver, // the running instance took the files; this process should end
        Unanswered, // another process holds the lock but did not take the files in time
    };

    explicit InstanceChannel(QString name = defaultName(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    static QString defaultName();
    // The lock file beside the socket of the channel of that name.
    static QString lockFilePath(const QString &name);

    // Becomes the running instance, or hands the files to the one there is, retrying while that
    // one is still starting up. Blocks for at most timeoutMs.
    Claim claim(const QStringList &files, int timeoutMs = 5000);
    // True when a running instance took the files (this process should then end). Relative paths
    // are made absolute against this process's working folder first. timeoutMs bounds reaching the
    // instance and writing the files; its answer is then awaited for a few seconds more.
    bool forwardToRunningInstance(const QStringList &files, int timeoutMs = 1000);
    // One line of text that this instance, once running, tells each later launch after taking its
    // files (for example which window it shows); none unless set.
    void setAnswer(const QString &answer) { answer_ = answer; }
    // What the running instance told this launch when it took its files; empty when it told
    // nothing, or did not answer in time (the files were handed over all the same).
    QString runningInstanceAnswer() const { return runningAnswer_; }
    // Takes the lock and starts answering later launches; false when another process holds the
    // lock or the channel cannot be opened.
    bool listen();

signals:
    // Files handed over by a later launch, as absolute paths; empty when it only asked to be shown.
    void filesReceived(const QStringList &files);

private:
    // True once this process holds the lock.
    bool takeLock();
    void readMessage(QLocalSocket *socket);

    QString name_;
    QString answer_;
    QString runningAnswer_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace foundation
