#include "media/AudioPipeline.h"

#include <gst/gst.h>

#include <memory>

namespace media {

namespace {

// The device buffer of the sound server's stream. GStreamer's default (200 ms) is what the first
// sound of every file waits behind on some paths; this is short enough for a hand-off of a few tens
// of milliseconds and long enough not to run dry while the machine is busy.
constexpr gint64 deviceBufferMicroseconds = 50000;
constexpr gint64 deviceWriteMicroseconds = 10000;

// playbin's GstPlayFlags: audio only (an MP3's cover is a picture stream that needs no sink), with
// the volume applied in the pipeline rather than by the sound server.
constexpr guint playAudio = 0x2;
constexpr guint playSoftVolume = 0x10;

bool initialized()
{
    static const bool ok = gst_init_check(nullptr, nullptr, nullptr);
    return ok;
}

bool hasProperty(GstElement *element, const char *name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

// The sink that the audio sink chose (pulsesink or another) is added as the pipeline first goes to
// READY; its buffer is set before it opens its stream.
void onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer)
{
    if (hasProperty(element, "buffer-time") && hasProperty(element, "latency-time"))
        g_object_set(element, "buffer-time", deviceBufferMicroseconds, "latency-time", deviceWriteMicroseconds, nullptr);
}

constexpr qint64 toMilliseconds(gint64 nanoseconds)
{
    return nanoseconds / 1000000;
}

} // namespace

AudioPipeline::AudioPipeline(QObject *parent)
    : QObject(parent)
{
    if (!initialized())
        return;
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_)
        return;
    gst_object_ref_sink(playbin_);
    if (GstElement *sink = gst_element_factory_make("autoaudiosink", nullptr))
        g_object_set(playbin_, "audio-sink", sink, nullptr);
    g_object_set(playbin_, "flags", playAudio | playSoftVolume, nullptr);
    g_signal_connect_data(playbin_, "deep-element-added", reinterpret_cast<GCallback>(&onElementAdded), nullptr,
                          nullptr, GConnectFlags{});

    // Messages are posted on the pipeline's own threads: each is handed to this object's thread
    // with the generation it was sent in. A message this handler drops is its own to give back:
    // the bus frees none it was told to drop, and each one kept what it names alive (the pipeline
    // and its elements with their sockets, a tag's cover picture), song after song.
    GstBus *bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus *, GstMessage *message, gpointer data) {
            auto *self = static_cast<AudioPipeline *>(data);
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ERROR:
                self->faulted_ = true; // whichever file it was, even one already let go
                break;
            case GST_MESSAGE_EOS:
            case GST_MESSAGE_ASYNC_DONE:
            case GST_MESSAGE_DURATION_CHANGED:
                break;
            default:
                gst_message_unref(message);
                return GST_BUS_DROP;
            }
            const int generation = self->generation_.load();
            std::shared_ptr<GstMessage> held(message, [](GstMessage *m) { gst_message_unref(m); });
            QMetaObject::invokeMethod(
                self,
                [self, generation, held] {
                    if (generation == self->generation_.load())
                        self->handle(held.get());
                },
                Qt::QueuedConnection);
            return GST_BUS_DROP;
        },
        this, nullptr);
    gst_object_unref(bus);
}

// The bus stops calling this object first; going to NULL then waits for the threads that may still
// be inside the handler. Only a pipeline in NULL is let go.
AudioPipeline::~AudioPipeline()
{
    if (!playbin_)
        return;
    GstBus *bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_object_unref(playbin_);
}

bool AudioPipeline::isValid() const
{
    return playbin_ != nullptr;
}

// READY keeps the decoding elements and the connection to the sound server for the next file.
// After an error the pipeline goes through NULL instead, which builds its decoding elements anew:
// kept from a file that failed, they failed the next file too (a good song after an empty file
// was "a stream that contains no data"), even when that error was never heard because the
// pipeline had been set aside meanwhile.
void AudioPipeline::toReady()
{
    gst_element_set_state(playbin_, faulted_.exchange(false) ? GST_STATE_NULL : GST_STATE_READY);
    ++generation_;
    prerolled_ = false;
    duration_ = -1;
}

void AudioPipeline::load(const QUrl &url)
{
    if (!playbin_)
        return;
    toReady();
    url_ = url;
    g_object_set(playbin_, "uri", url.toEncoded().constData(), nullptr);
    if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        faulted_ = true;
        emit error(QStringLiteral("cannot open %1").arg(url.toLocalFile()));
    }
}

QUrl AudioPipeline::url() const
{
    return url_;
}

void AudioPipeline::play()
{
    if (playbin_ && !url_.isEmpty())
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
}

void AudioPipeline::pause()
{
    if (playbin_ && !url_.isEmpty())
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

void AudioPipeline::stop()
{
    if (!playbin_)
        return;
    toReady();
    url_.clear();
}

bool AudioPipeline::seek(qint64 milliseconds)
{
    if (!playbin_ || !prerolled_)
        return false;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(playbin_, GST_FORMAT_TIME, flags, milliseconds * GST_MSECOND))
        return false;
    // Until the seek's first sound is decoded, another seek waits.
    prerolled_ = false;
    return true;
}

void AudioPipeline::setVolume(double volume)
{
    if (playbin_)
        g_object_set(playbin_, "volume", volume, nullptr);
}

qint64 AudioPipeline::position() const
{
    gint64 nanoseconds = 0;
    if (!playbin_ || url_.isEmpty() || !gst_element_query_position(playbin_, GST_FORMAT_TIME, &nanoseconds))
        return -1;
    return toMilliseconds(nanoseconds);
}

qint64 AudioPipeline::duration() const
{
    return duration_;
}

bool AudioPipeline::isPrerolled() const
{
    return prerolled_;
}

void AudioPipeline::reportDuration()
{
    gint64 nanoseconds = 0;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &nanoseconds) || nanoseconds <= 0)
        return;
    const qint64 ms = toMilliseconds(nanoseconds);
    if (ms == duration_)
        return;
    duration_ = ms;
    emit durationChanged(ms);
}

void AudioPipeline::handle(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError *failure = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &failure, &debug);
        const QString reason = failure ? QString::fromUtf8(failure->message) : QStringLiteral("decoding failed");
        g_clear_error(&failure);
        g_free(debug);
        prerolled_ = false; // nothing more sounds until the next file
        emit error(reason);
        break;
    }
    case GST_MESSAGE_EOS:
        emit endOfStream();
        break;
    case GST_MESSAGE_ASYNC_DONE:
        prerolled_ = true;
        reportDuration();
        emit prerolled();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        if (prerolled_)
            reportDuration();
        break;
    default:
        break;
    }
}

} // namespace media
