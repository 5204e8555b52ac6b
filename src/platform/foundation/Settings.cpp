#include "foundation/Settings.h"

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

#include <cmath>

namespace foundation {

namespace {
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
const QString kBool = QStringLiteral("flag");
const QString kInteger = QStringLiteral("integer");
const QString kText = QStringLiteral("text");
const QString kBytes = QStringLiteral("bytes");

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Inside the range of a qint64, and without a fraction.
        constexpr double limit = 9223372036854775808.0;
        if (!(number > -limit && number < limit) || std::trunc(number) != number)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return value.isString() && ok ? std::optional<qint64>(number) : std::nullopt;
}
} // namespace

Settings::Settings(QString filePath)
    : filePath_(std::move(filePath))
{
    reload();
}

QString Settings::filePath() const
{
    return filePath_;
}

void Settings::reload()
{
    QMutexLocker lock(&mutex_);
    values_ = {};
    QFile file(filePath_);
    if (!file.exists())
        return;
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    // An empty file is not one this store writes (it writes "{}" at the least): a write that was
    // cut short left it, and it is kept like any other damaged file.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (opened && error.error == QJsonParseError::NoError && document.isObject()) {
        values_ = document.object();
        return;
    }
    file.close();
    setAsideUnreadable();
}

void Settings::setAsideUnreadable()
{
    // Kept whole beside the new file, so that the next write cannot take the old settings with it.
    const QString aside = filePath_ + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(filePath_, aside))
        Log::write(QStringLiteral("Settings file %1 is unreadable; kept as %2, starting with empty settings")
                       .arg(filePath_, aside));
    else
        Log::write(QStringLiteral("Settings file %1 is unreadable and cannot be set aside; starting with empty settings")
                       .arg(filePath_));
}

bool Settings::contains(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

void Settings::remove(const QString &key)
{
    QMutexLocker lock(&mutex_);
    if (!values_.contains(key))
        return;
    values_.remove(key);
    writeLocked();
}

QJsonValue Settings::valueOfType(const QString &key, const QString &type) const
{
    QMutexLocker lock(&mutex_);
    const QJsonObject entry = values_.value(key).toObject();
    if (entry.value(kType).toString() != type)
        return {};
    return entry.value(kValue);
}

void Settings::store(const QString &key, const QString &type, const QJsonValue &value)
{
    QMutexLocker lock(&mutex_);
    const QJsonObject entry{{kType, type}, {kValue, value}};
    if (values_.value(key).toObject() == entry)
        return;
    values_.insert(key, entry);
    writeLocked();
}

bool Settings::boolForKey(const QString &key) const
{
    return valueOfType(key, kBool).toBool(false);
}

void Settings::setBool(const QString &key, bool value)
{
    store(key, kBool, value);
}

qint64 Settings::integerForKey(const QString &key) const
{
    // Integers are kept as text so that 64-bit values survive the JSON number type.
    return valueOfType(key, kInteger).toString().toLongLong();
}

void Settings::setInteger(const QString &key, qint64 value)
{
    store(key, kInteger, QString::number(value));
}

std::optional<qint64> Settings::numberForKey(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    const QJsonValue entry = values_.value(key);
    return wholeNumber(entry.isObject() ? entry.toObject().value(kValue) : entry);
}

QString Settings::stringForKey(const QString &key) const
{
    const QJsonValue value = valueOfType(key, kText);
    return value.isString() ? value.toString() : QString();
}

void Settings::setString(const QString &key, const QString &value)
{
    store(key, kText, value);
}

QByteArray Settings::dataForKey(const QString &key) const
{
    return QByteArray::fromBase64(valueOfType(key, kBytes).toString().toLatin1());
}

void Settings::setData(const QString &key, const QByteArray &value)
{
    store(key, kBytes, QString::fromLatin1(value.toBase64()));
}

bool Settings::synchronize()
{
    QMutexLocker lock(&mutex_);
    return writeLocked();
}

bool Settings::writeLocked()
{
    const std::optional<QString> failure =
        AtomicFile::replace(filePath_, QJsonDocument(values_).toJson(QJsonDocument::Indented));
    if (!failure) {
        writeFailing_ = false;
        return true;
    }
    // Each change tries again, with everything set so far; the log hears of the first failure of a run.
    if (!writeFailing_)
        Log::write(QStringLiteral("Could not write settings to %1: %2; the file keeps what it held before")
                       .arg(filePath_, *failure));
    writeFailing_ = true;
    return false;
}

} // namespace foundation
