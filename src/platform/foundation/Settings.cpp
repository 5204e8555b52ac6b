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
    // One write at a time, in the order asked.
    writer_.setMaxThreadCount(1);
    reload();
}

Settings::~Settings()
{
    writer_.waitForDone();
}

QString Settings::filePath() const
{
    return filePath_;
}

void Settings::setWriteHook(std::function<void()> hook)
{
    QMutexLocker lock(&mutex_);
    writeHook_ = std::move(hook);
}

void Settings::waitForWriterLocked(QMutexLocker<QMutex> &lock)
{
    while (writerActive_)
        writeDone_.wait(lock.mutex());
}

void Settings::reload()
{
    {
        QMutexLocker lock(&mutex_);
        waitForWriterLocked(lock);
    }
    // Read with no lock held, so that nobody waits for the disk here but the caller.
    QFile file(filePath_);
    QJsonObject values;
    bool readable = true;
    if (file.exists()) {
        const bool opened = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = opened ? file.readAll() : QByteArray();
        // An empty file is not one this store writes (it writes "{}" at the least): a write that was
        // cut short left it, and it is kept like any other damaged file.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        readable = opened && error.error == QJsonParseError::NoError && document.isObject();
        if (readable)
            values = document.object();
        file.close();
    }
    if (!readable)
        setAsideUnreadable();
    QMutexLocker lock(&mutex_);
    values_ = values;
    // What was read is what the file holds; a file set aside is rewritten at the first change.
    storedVersion_ = ++version_;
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
    changedLocked();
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
    changedLocked();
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

void Settings::changedLocked()
{
    ++version_;
    askForWriteLocked();
}

// Whether the file lacks values that no write under way or asked for will bring it.
bool Settings::needsWriteLocked() const
{
    return storedVersion_ != version_ && !writeAsked_ && !(writing_ && writingVersion_ == version_);
}

void Settings::askForWriteLocked()
{
    writeAsked_ = true;
    if (writerActive_)
        return; // the writer looks for more before it ends
    writerActive_ = true;
    writer_.start([this] { writePending(); });
}

void Settings::synchronize()
{
    QMutexLocker lock(&mutex_);
    if (needsWriteLocked())
        askForWriteLocked();
}

bool Settings::flush()
{
    QMutexLocker lock(&mutex_);
    const quint64 wanted = version_;
    if (storedVersion_ == wanted)
        return true;
    if (needsWriteLocked())
        askForWriteLocked();
    // The write that takes its copy next has every value set so far; without one asked, the write
    // under way has them.
    const quint64 carrying = writeAsked_ ? writesStarted_ + 1 : writesStarted_;
    while (writesFinished_ < carrying)
        writeDone_.wait(lock.mutex());
    return storedVersion_ >= wanted;
}

void Settings::writePending()
{
    QMutexLocker lock(&mutex_);
    while (writeAsked_) {
        writeAsked_ = false;
        writing_ = true;
        writingVersion_ = version_;
        ++writesStarted_;
        // A copy costs nothing until the values change again: the serialising and the disk are
        // done with no lock held, so readers and writers of values never wait for them.
        const QJsonObject values = values_;
        lock.unlock();
        bool readOnly = false;
        const std::optional<QString> failure =
            writeFile(QJsonDocument(values).toJson(QJsonDocument::Indented), &readOnly);
        reportWrite(failure, readOnly);
        lock.relock();
        if (!failure)
            storedVersion_ = std::max(storedVersion_, writingVersion_);
        writing_ = false;
        ++writesFinished_;
        writeDone_.wakeAll();
    }
    writerActive_ = false;
    writeDone_.wakeAll();
}

std::optional<QString> Settings::writeFile(const QByteArray &bytes, bool *readOnly)
{
    std::function<void()> hook;
    {
        QMutexLocker lock(&mutex_);
        hook = writeHook_;
    }
    AtomicFile file(filePath_);
    if (file.open() && file.write(bytes)) {
        if (hook)
            hook();
        if (file.commit())
            return std::nullopt;
    }
    *readOnly = file.isReadOnly();
    return file.errorString();
}

// Runs on the writer's thread only, so the state of the failures needs no lock.
void Settings::reportWrite(const std::optional<QString> &failure, bool readOnly)
{
    // Each change tries again, with everything set so far; the log hears of the first failure of a run.
    if (failure && !writeFailing_) {
        if (readOnly)
            Log::write(QStringLiteral("Settings file %1 is read-only (%2); the settings are kept in memory and "
                                      "the file is left as it is")
                           .arg(filePath_, *failure));
        else
            Log::write(QStringLiteral("Could not write settings to %1: %2; the file keeps what it held before")
                           .arg(filePath_, *failure));
    }
    writeFailing_ = failure.has_value();
}

} // namespace foundation
