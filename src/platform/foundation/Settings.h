#pragma once

#include "foundation/SettingsKey.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>
#include <optional>

namespace foundation {

// The user-defaults store: flags, integers, texts and bytes under literal keys, kept in one file
// that is rewritten atomically after every change (AtomicFile), so neither a crash nor a full disk
// ever leaves half a file behind: a write that cannot be completed leaves the previous file whole,
// keeps the values in memory for the next write, and is logged once until a write succeeds again.
// A file its user made read-only (or whose folder they cannot write) is left as it is, the values
// kept in memory, and the log says so once; a symbolic link is written through and stays a link.
// A file that cannot be read (an empty or cut one too) is set aside (its name plus
// ".damaged-<time>") and logged before anything is written, so the next write never takes the old
// settings with it.
//
// Safe to use from any thread, and no read or change ever waits for the disk: a change lands in
// memory at once and the file is written by one background writer, one write at a time, in the
// order asked. Each write takes a copy of all the values when it starts; the changes made while
// it runs are gathered into the next one, the latest value of each key winning. Destroying the
// store waits for the last write.
class Settings {
public:
    explicit Settings(QString filePath);
    // Waits for the write under way and the one asked after it.
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    bool contains(const QString &key) const;
    void remove(const QString &key);

    bool boolForKey(const QString &key) const;
    void setBool(const QString &key, bool value);

    qint64 integerForKey(const QString &key) const;
    void setInteger(const QString &key, qint64 value);
    // The whole number under the key however it was written (an integer, a JSON number, or text
    // holding one, as a hand-edited file may have it); nothing when the key is missing or holds no
    // whole number.
    std::optional<qint64> numberForKey(const QString &key) const;

    // A null QString when the key holds no text.
    QString stringForKey(const QString &key) const;
    void setString(const QString &key, const QString &value);

    // An empty array when the key holds no bytes.
    QByteArray dataForKey(const QString &key) const;
    void setData(const QString &key, const QByteArray &value);

    // The same, through a key that names its type.
    bool value(const SettingsKey<bool> &key) const { return boolForKey(key.name); }
    qint64 value(const SettingsKey<qint64> &key) const { return integerForKey(key.name); }
    QString value(const SettingsKey<QString> &key) const { return stringForKey(key.name); }
    QByteArray value(const SettingsKey<QByteArray> &key) const { return dataForKey(key.name); }
    void setValue(const SettingsKey<bool> &key, bool value) { setBool(key.name, value); }
    void setValue(const SettingsKey<qint64> &key, qint64 value) { setInteger(key.name, value); }
    void setValue(const SettingsKey<QString> &key, const QString &value) { setString(key.name, value); }
    void setValue(const SettingsKey<QByteArray> &key, const QByteArray &value) { setData(key.name, value); }

    // Asks for a write of everything set so far, when the file does not hold it yet (the last write
    // failed); returns at once.
    void synchronize();
    // The same, and waits until that write is done: true when the file holds every value set
    // before the call, false when it cannot be written (logged once, see above). It waits for the
    // disk: for the end of the process, not for the main thread while it runs.
    bool flush();
    // Waits for the writes under way, forgets what is in memory and reads the file again, as a new
    // launch would.
    void reload();
    QString filePath() const;

    // Runs on the writer's thread in the middle of each write, once the new file holds the bytes
    // and before it replaces the old one, with no lock held. Tests hold a write there.
    void setWriteHook(std::function<void()> hook);

private:
    QJsonValue valueOfType(const QString &key, const QString &type) const;
    void store(const QString &key, const QString &type, const QJsonValue &value);
    void changedLocked();
    bool needsWriteLocked() const;
    void askForWriteLocked();
    void writePending();
    std::optional<QString> writeFile(const QByteArray &bytes, bool *readOnly);
    void reportWrite(const std::optional<QString> &failure, bool readOnly);
    void waitForWriterLocked(QMutexLocker<QMutex> &lock);
    void setAsideUnreadable();

    mutable QMutex mutex_;
    QWaitCondition writeDone_;
    const QString filePath_;
    QJsonObject values_;
    // Each change makes a new version of the values; the file holds storedVersion_.
    quint64 version_ = 0;
    quint64 storedVersion_ = 0;
    quint64 writingVersion_ = 0;
    bool writeAsked_ = false;   // a write that has not taken its copy yet
    bool writing_ = false;      // a write is between its copy and its end
    bool writerActive_ = false; // the writer's job is queued or running
    quint64 writesStarted_ = 0;
    quint64 writesFinished_ = 0;
    bool writeFailing_ = false;
    std::function<void()> writeHook_;
    QThreadPool writer_; // last, so that it is gone before what its job uses
};

} // namespace foundation
