#pragma once

#include "foundation/SettingsKey.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <optional>

namespace foundation {

// The user-defaults store: flags, integers, texts and bytes under literal keys, kept in one file
// that is rewritten atomically after every change (AtomicFile), so neither a crash nor a full disk
// ever leaves half a file behind: a write that cannot be completed leaves the previous file whole,
// keeps the values in memory for the next write, and is logged once until a write succeeds again.
// A file that cannot be read (an empty or cut one too) is set aside (its name plus
// ".damaged-<time>") and logged before anything is written, so the next write never takes the old
// settings with it. Safe to use from any thread.
class Settings {
public:
    explicit Settings(QString filePath);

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

    // Writes the file now; false when it cannot be written (logged once, see above).
    bool synchronize();
    // Forgets what is in memory and reads the file again, as a new launch would.
    void reload();
    QString filePath() const;

private:
    QJsonValue valueOfType(const QString &key, const QString &type) const;
    void store(const QString &key, const QString &type, const QJsonValue &value);
    bool writeLocked();
    void setAsideUnreadable();

    mutable QMutex mutex_;
    QString filePath_;
    QJsonObject values_;
    bool writeFailing_ = false;
};

} // namespace foundation
