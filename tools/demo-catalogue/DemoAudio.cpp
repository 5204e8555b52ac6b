/*
 * Synthesizes a seeded tune as 16-bit mono samples and encodes it to MP3 frames with LAME. melody
 * makes one note per beat from a random walk over ten scale steps; each note is a decaying sine
 * with an octave overtone over a bass tone. tune sets up the encoder, encodes the whole buffer in
 * one call, then flushes, and returns empty bytes on any encoder failure.
 */
#include "DemoAudio.h"

#include <lame/lame.h>

#include <QRandomGenerator>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int sampleRate = 44100;

// A pentatonic scale over two octaves from A3, in Hz.
double noteFrequency(int step)
{
    static const int semitones[] = {0, 2, 4, 7, 9};
    const int octave = step / 5;
    // Steps must lie in 0 to 9; step 7 gives octave 1 and semitone 4 + 12 = 16, so 220 · 2^(16/12)
    // ≈ 554 Hz.
    const int semitone = semitones[step % 5] + 12 * octave;
    return 220.0 * std::pow(2.0, semitone / 12.0);
}

std::vector<short> melody(double seconds, quint32 seed)
{
    QRandomGenerator random(seed);
    const auto total = size_t(seconds * sampleRate);
    std::vector<short> samples(total, 0);
    // The seed picks the beat: seed % 3 of 0, 1 or 2 gives 0.25, 0.30 or 0.35 s, that is 11025,
    // 13230 or 15435 samples.
    const double beat = 0.25 + 0.05 * double(seed % 3);
    const auto beatSamples = size_t(beat * sampleRate);
    int step = int(random.bounded(10));
    for (size_t start = 0; start < total; start += beatSamples) {
        // bounded(5) yields 0 to 4, so each note moves at most two steps, and the clamp keeps the
        // step a valid index for noteFrequency.
        step = std::clamp(step + int(random.bounded(5)) - 2, 0, 9);
        const double frequency = noteFrequency(step);
        const double bass = noteFrequency(step % 5) / 2;
        for (size_t i = 0; i < beatSamples && start + i < total; ++i) {
            const double t = double(i) / sampleRate;
            // A quick attack and a gentle decay, so the notes do not click.
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / beat);
            const double phase = 2 * std::numbers::pi * t;
            // The peak is at most 0.30 · 1.3 + 0.12 = 0.51, so samples stay near ±16300 after
            // scaling by 32000.
            const double value = 0.30 * envelope * (std::sin(phase * frequency) + 0.3 * std::sin(phase * frequency * 2))
                                 + 0.12 * std::sin(phase * bass);
            samples[start + i] = short(std::clamp(value, -1.0, 1.0) * 32000);
        }
    }
    return samples;
}

} // namespace

QByteArray DemoAudio::tune(double seconds, quint32 seed)
{
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags *)> lame(lame_init(), lame_close);
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 96);
    lame_set_quality(lame.get(), 7);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        return {};

    std::vector<short> samples = melody(seconds, seed);
    // LAME's worst-case output size, 1.25 bytes per sample plus 7200, so the single encode call
    // and the flush both fit.
    std::vector<unsigned char> out(samples.size() * 5 / 4 + 7200);
    // With one channel LAME ignores the right-hand buffer, so the same samples fill both
    // arguments.
    const int written = lame_encode_buffer(lame.get(), samples.data(), samples.data(), int(samples.size()), out.data(),
                                           int(out.size()));
    if (written < 0)
        return {};
    const int flushed = lame_encode_flush(lame.get(), out.data() + written, int(out.size()) - written);
    if (flushed < 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(out.data()), written + flushed);
}
