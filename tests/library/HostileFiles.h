/*
 * Supplies named byte contents for tests that scan a folder. Starting from one tagged three-second
 * fixture with a generated cover, it builds fixed corruptions: an empty file, filler bytes, a lone
 * tag header, truncations, and hand-built tags and frames whose size fields disagree with what
 * follows. It then adds twelve copies of the whole file with random bytes overwritten. Callers
 * write each pair into a folder as a file.
 */
#pragma once

#include "TestFiles.h"

#include <QRandomGenerator>

#include <utility>
#include <vector>

namespace testfiles {

// Broken, truncated and hostile variants of a tagged fixture with a cover, each named .mp3: what a
// folder of downloads may hold. Every variant but the folder is a regular file.
inline std::vector<std::pair<QString, QByteArray>> hostileVariants()
{
    using testsupport::Mp3Fixture;
    const testsupport::Mp3Spec spec{.seconds = 3, .title = "Victim", .artist = "Fuzz", .album = "Mutations",
                                    .year = 2001, .track = 1, .genre = "Noise",
                                    .coverImage = Mp3Fixture::artworkImage(48, 5)};
    const QByteArray tag = Mp3Fixture::tagBytes(spec);
    const QByteArray audio = Mp3Fixture::audioFrames(spec.seconds);
    // The truncations cut this joined tag plus audio. The cut at tag size + 1000 keeps the whole
    // tag and only the first 1000 bytes after it.
    const QByteArray whole = tag + audio;

    // Some frames are written by hand so that their size fields can exceed the bytes that follow:
    // one declares 0xFFFFFFF0 before 64 bytes, and another declares 100000 before six.
    std::vector<std::pair<QString, QByteArray>> variants{
        {"zero-length.mp3", {}},
        {"garbage.mp3", QByteArray(4096, '\x5A')},
        {"only-a-tag-header.mp3", QByteArray("ID3\x03\x00\x00", 6)},
        {"tag-cut-in-half.mp3", tag.left(tag.size() / 2)},
        {"audio-cut-mid-frame.mp3", whole.left(tag.size() + 1000)},
        {"tag-claims-256-MB.mp3", id3v23Tag(id3v23Frame("TIT2", QByteArray("\0Big", 4)), 0x0FFFFFFF) + audio},
        {"frame-claims-4-GB.mp3",
         id3v23Tag(QByteArray("APIC") + bigEndian(0xFFFFFFF0) + QByteArray(2, '\0') + QByteArray(64, '\x01')) + audio},
        {"frame-larger-than-tag.mp3",
         id3v23Tag(QByteArray("TALB") + bigEndian(100000) + QByteArray(2, '\0') + QByteArray("\0Short", 6)) + audio},
        {"compressed-frame-of-garbage.mp3",
         id3v23Tag(id3v23Frame("TIT2", bigEndian(1 << 30) + QByteArray(32, '\x7F'), '\x80')) + audio},
        {"sync-words-only.mp3", QByteArray(8192, '\xFF')},
        {"headers-without-bodies.mp3", QByteArray("\xFF\xFB\x90\x64", 4).repeated(500)},
    };
    // A fixed seed makes the twelve flipped files the same on every run, so any failure they cause
    // can be repeated.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 12; ++round) {
        // Each round starts again from the unflipped file, so the damage from one round does not
        // add to the next.
        QByteArray flipped = whole;
        // Forty positions per copy are drawn below the smaller of the file size and tag size +
        // 4000. Every flip therefore lands inside the file, in the tag or the audio just after it.
        // A position may be drawn twice.
        for (int i = 0; i < 40; ++i)
            flipped[random.bounded(qMin<int>(static_cast<int>(flipped.size()), static_cast<int>(tag.size()) + 4000))] =
                static_cast<char>(random.bounded(256));
        variants.emplace_back(QString("flipped-%1.mp3").arg(round), flipped);
    }
    return variants;
}

} // namespace testfiles
