#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "media/AudioPipeline.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using media::AudioPipeline;
using testsupport::Mp3Fixture;

// A pipeline that could not play a file plays the next one: each kind of unplayable file, then a
// good one, on the same pipeline. Taken only to READY in between, the decoding elements kept from
// the failed file failed the good one in turn (after an empty file: "Stream contains no data").
TEST(AudioPipelineTest, APipelineThatFailedPlaysTheNextFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mp3"));
    ASSERT_TRUE(Mp3Fixture::write(good, {1.0}));
    QByteArray noise(32 * 1024, Qt::Uninitialized);
    QRandomGenerator random(5);
    for (char &byte : noise)
        byte = static_cast<char>(random.bounded(256));
    const struct {
        const char *name;
        QByteArray bytes;
    } unplayable[] = {
        {"text.mp3", "Not a song, a shopping list.\n"},
        {"empty.mp3", {}},
        {"noise.mp3", noise},
        {"truncated.mp3", Mp3Fixture::audioFrames(1.0).left(300)},
    };
    for (const auto &bad : unplayable) {
        SCOPED_TRACE(bad.name);
        QFile file(dir.filePath(QString::fromLatin1(bad.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bad.bytes);
        file.close();

        AudioPipeline pipeline;
        QSignalSpy errors(&pipeline, &AudioPipeline::error);
        QSignalSpy prerolled(&pipeline, &AudioPipeline::prerolled);
        for (int round = 0; round < 3; ++round) {
            errors.clear();
            prerolled.clear();
            pipeline.load(QUrl::fromLocalFile(file.fileName()));
            ASSERT_TRUE(testsupport::waitUntil([&] { return !errors.isEmpty() || !prerolled.isEmpty(); }, 10000));
            ASSERT_FALSE(errors.isEmpty()) << "taken for a song";
            errors.clear();
            pipeline.load(QUrl::fromLocalFile(good));
            ASSERT_TRUE(testsupport::waitUntil([&] { return !errors.isEmpty() || !prerolled.isEmpty(); }, 10000));
            EXPECT_TRUE(errors.isEmpty()) << "round " << round << ": " << errors.first().first().toString().toStdString();
            EXPECT_FALSE(prerolled.isEmpty()) << "round " << round;
        }
    }
}

} // namespace
