#pragma once

#include <QByteArray>
#include <QIODevice>

namespace media {

// A read-only sequential device over bytes that arrive while it is read: a read takes what has
// arrived, and the device ends only once it is told that nothing more will come.
class StreamBuffer : public QIODevice {
    Q_OBJECT
public:
    StreamBuffer();
    ~StreamBuffer() override;

    void append(const QByteArray &bytes);
    void finish();
    bool isFinished() const { return finished_; }
    qint64 received() const { return bytes_.size(); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray bytes_;
    qint64 position_ = 0;
    bool finished_ = false;
};

} // namespace media
