#pragma once

#include "support/Mp3Fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testfiles {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray synchsafe(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return bytes;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

// One ID3v2.3 frame: id, size, flags (0x80 compressed, 0x40 encrypted, 0x20 grouped), body.
inline QByteArray id3v23Frame(const char *id, const QByteArray &body, char formatFlags = 0)
{
    return QByteArray(id, 4) + bigEndian(static_cast<quint32>(body.size())) + '\0' + formatFlags + body;
}

// An ID3v2.3 tag around the frames; `claimedSize` overrides the size the header states.
inline QByteArray id3v23Tag(const QByteArray &frames, std::optional<quint32> claimedSize = std::nullopt)
{
    return QByteArray("ID3\x03\x00\x00", 6) + synchsafe(claimedSize.value_or(static_cast<quint32>(frames.size())))
        + frames;
}

// A FLAC stream header and nothing else: enough for TagLib to open the file and keep pictures.
inline QByteArray minimalFlac()
{
    QByteArray info(34, '\0');
    info[0] = 0x10; // smallest and largest block: 4096 samples
    info[2] = 0x10;
    info[10] = 0x0A; // 44100 Hz, two channels, 16 bits
    info[11] = static_cast<char>(0xC4);
    info[12] = 0x42;
    info[13] = static_cast<char>(0xF0);
    return QByteArray("fLaC\x80\x00\x00\x22", 8) + info;
}

// A temporary folder that tests put their files in.
class Folder {
public:
    QString path(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    QString root() const { return dir_.path(); }

    QString mp3(const QString &name, const testsupport::Mp3Spec &spec) const
    {
        const QString file = path(name);
        EXPECT_TRUE(testsupport::Mp3Fixture::write(file, spec)) << file.toStdString();
        return file;
    }

    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString file = path(name);
        EXPECT_TRUE(writeBytes(file, bytes)) << file.toStdString();
        return file;
    }

private:
    QTemporaryDir dir_;
};

} // namespace testfiles
