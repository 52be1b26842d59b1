#include "toolkit/PulseOutput.h"

#include "toolkit/SoundFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <utility>

namespace fuwapomu {

namespace {
// A server that has taken the connection but not answered by then is given up.
constexpr pa_usec_t ServerAnswerUs = 5 * 1000 * 1000;
// Far longer than any list of servers; the sound library aborts on a much longer one.
constexpr qsizetype MaxServerNameBytes = 4096;

void report(const QString& line) { reportSoundProblem(line); }

// The sound server to talk to, or "" for none. Only a server that is
// named or already listening is used: looking further would make the sound
// library create folders of its own, and the program writes nothing.
QByteArray soundServer()
{
    const QByteArray named = qgetenv("PULSE_SERVER");
    if (named.size() > MaxServerNameBytes) {
        static bool reported = false;
        if (!std::exchange(reported, true))
            report(QStringLiteral("PULSE_SERVER is %1 bytes long, longer than any sound server's name: no sound")
                       .arg(named.size()));
        return {};
    }
    if (!named.isEmpty())
        return named;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    for (const QByteArray& socket :
        {runtime.isEmpty() ? QByteArray() : runtime + "/pulse/native", QByteArray("/run/pulse/native")})
        if (!socket.isEmpty() && QFileInfo(QString::fromLocal8Bit(socket)).exists())
            return "unix:" + socket;
    return {};
}

// The sound library reads the user's PulseAudio cookie, and makes one when
// there is none. Where there is none, the server does not ask for it (as
// PipeWire's does not, nor PulseAudio's for a client of the same user): the
// library is pointed at one of zeros, so that nothing is written.
void keepTheLibraryFromMakingACookie()
{
    if (qEnvironmentVariableIsSet("PULSE_COOKIE"))
        return;
    const QString config = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")
        ? QDir::homePath() + QStringLiteral("/.config")
        : qEnvironmentVariable("XDG_CONFIG_HOME");
    for (const QString& cookie :
        {config + QStringLiteral("/pulse/cookie"), QDir::homePath() + QStringLiteral("/.pulse-cookie")})
        if (QFileInfo::exists(cookie))
            return;
    qputenv("PULSE_COOKIE", "/dev/zero");
}

// Which speaker each channel of a wave file is for: the file's own speaker
// mask, or the usual layout for its number of channels. Nothing for one or
// two channels, which the sound library places by itself.
const pa_channel_map* speakerMap(const Wave& wave, pa_channel_map* map)
{
    // The speakers of a wave file's mask, bit by bit.
    static constexpr pa_channel_position_t ByBit[] = {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
        PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE, PA_CHANNEL_POSITION_REAR_LEFT,
        PA_CHANNEL_POSITION_REAR_RIGHT, PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER,
        PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER, PA_CHANNEL_POSITION_REAR_CENTER, PA_CHANNEL_POSITION_SIDE_LEFT,
        PA_CHANNEL_POSITION_SIDE_RIGHT, PA_CHANNEL_POSITION_TOP_CENTER, PA_CHANNEL_POSITION_TOP_FRONT_LEFT,
        PA_CHANNEL_POSITION_TOP_FRONT_CENTER, PA_CHANNEL_POSITION_TOP_FRONT_RIGHT, PA_CHANNEL_POSITION_TOP_REAR_LEFT,
        PA_CHANNEL_POSITION_TOP_REAR_CENTER, PA_CHANNEL_POSITION_TOP_REAR_RIGHT};
    // 3.0, quad, 5.0, 5.1, 6.1 and 7.1, for 3 to 8 channels without a mask.
    static constexpr quint32 UsualMask[] = {0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
    if (wave.channels <= 2)
        return nullptr;
    quint32 mask = wave.channelMask;
    if (std::popcount(mask) != wave.channels && wave.channels - 3 < int(std::size(UsualMask)))
        mask = UsualMask[wave.channels - 3];
    pa_channel_map_init(map);
    for (int bit = 0; bit < int(std::size(ByBit)) && map->channels < wave.channels; ++bit)
        if (mask & (1u << bit))
            map->map[map->channels++] = ByBit[bit];
    return map->channels == wave.channels ? map : nullptr;
}

// Sends the samples to the PulseAudio (or PipeWire) server from the sound
// library's own thread: the window thread only hands over a request.
class PulseOutput final : public SoundOutput {
public:
    bool play(const QString& path) override
    {
        QString error;
        std::optional<Wave> wave = readWaveFile(path, &error);
        if (!wave) {
            report(QStringLiteral("cannot play %1: %2").arg(QFileInfo(path).fileName(), error));
            return false;
        }
        handOver(std::move(*wave));
        return true;
    }

    void stop() override
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        m_pending.reset();
        dropStream();
        pa_threaded_mainloop_unlock(m_loop);
    }

    // The theme's bell goes the way of every sound, through the sound
    // library's thread; without a server or a bell file, the display's bell.
    void beep() override
    {
        std::optional<Wave> bell;
        if (!soundServer().isEmpty())
            bell = themeBell();
        if (!bell || !handOver(std::move(*bell)))
            QApplication::beep();
    }

private:
    // Hands the samples to the sound library's thread and returns at once:
    // nothing here waits for the server.
    bool handOver(Wave wave)
    {
        if (!startLoop())
            return false;
        pa_threaded_mainloop_lock(m_loop);
        dropStream();
        m_pending = std::make_shared<const Wave>(std::move(wave));
        const pa_context_state_t state = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
        if (state == PA_CONTEXT_READY)
            startStream();
        else if (!PA_CONTEXT_IS_GOOD(state))
            connect();
        pa_threaded_mainloop_unlock(m_loop);
        return true;
    }

    bool startLoop()
    {
        if (m_loop)
            return true;
        pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
        if (!loop)
            return false;
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            return false;
        }
        m_loop = loop;
        return true;
    }

    // Called with the loop locked. Never starts a sound server of its own:
    // without one the program stays silent.
    void connect()
    {
        dropAnswerDeadline();
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        const QByteArray server = soundServer();
        if (server.isEmpty())
            return;
        keepTheLibraryFromMakingACookie(); // read when the context is made
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), name.constData());
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, &PulseOutput::contextChanged, this);
        if (pa_context_connect(m_context, server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0)
            m_answerDeadline
                = pa_context_rttime_new(m_context, pa_rtclock_now() + ServerAnswerUs, &PulseOutput::noAnswer, this);
    }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* out = static_cast<PulseOutput*>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
            out->dropAnswerDeadline();
        if (state == PA_CONTEXT_READY)
            out->startStream();
    }

    // A server that takes the connection and never answers (a stopped one)
    // is given up, and the sound with it; the next sound tries again.
    static void noAnswer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        auto* out = static_cast<PulseOutput*>(self);
        out->dropAnswerDeadline();
        if (!out->m_context || pa_context_get_state(out->m_context) == PA_CONTEXT_READY)
            return;
        static bool reported = false;
        if (!std::exchange(reported, true))
            report(QStringLiteral("the sound server does not answer: the sound is not played"));
        out->m_pending.reset();
        pa_context_disconnect(out->m_context);
    }

    // Called with the loop locked.
    void dropAnswerDeadline()
    {
        if (m_answerDeadline)
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_answerDeadline);
        m_answerDeadline = nullptr;
    }

    // Called with the loop locked, on either thread.
    void startStream()
    {
        if (!m_pending)
            return;
        m_playing = std::move(m_pending);
        m_position = 0;
        pa_sample_spec format{};
        switch (m_playing->bitsPerSample) {
        case 8: format.format = PA_SAMPLE_U8; break;
        case 16: format.format = PA_SAMPLE_S16LE; break;
        case 24: format.format = PA_SAMPLE_S24LE; break;
        default: format.format = PA_SAMPLE_S32LE; break;
        }
        format.rate = quint32(m_playing->sampleRate);
        format.channels = quint8(m_playing->channels);
        if (!pa_sample_spec_valid(&format))
            return;
        pa_channel_map speakers;
        m_stream = pa_stream_new(m_context, "sound", &format, speakerMap(*m_playing, &speakers));
        if (!m_stream) {
            report(QStringLiteral("the sound server cannot play %1 channels at %2 Hz")
                       .arg(m_playing->channels)
                       .arg(m_playing->sampleRate));
            return;
        }
        // The server is asked to hold the whole sound (it caps that at its
        // largest buffer, 4 MB in PulseAudio): held there, it plays on while
        // this program waits for the processor or for memory, where one fed
        // 50 ms at a time broke up on a busy computer. A stop drops it all.
        pa_buffer_attr buffer;
        buffer.maxlength = quint32(-1);
        buffer.tlength = quint32(m_playing->samples.size());
        buffer.prebuf = quint32(-1);
        buffer.minreq = quint32(-1);
        buffer.fragsize = quint32(-1);
        pa_stream_set_write_callback(m_stream, &PulseOutput::writable, this);
        if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
            dropStream();
    }

    static void writable(pa_stream* stream, size_t bytes, void* self)
    {
        auto* out = static_cast<PulseOutput*>(self);
        if (!out->m_playing || stream != out->m_stream)
            return;
        const QByteArray& samples = out->m_playing->samples;
        const size_t left = size_t(samples.size()) - out->m_position;
        const size_t n = std::min(bytes, left);
        if (n > 0) {
            pa_stream_write(stream, samples.constData() + out->m_position, n, nullptr, 0, PA_SEEK_RELATIVE);
            out->m_position += n;
        }
        if (out->m_position == size_t(samples.size())) {
            // All handed over: let a sound shorter than the server's buffer start too.
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            if (pa_operation* o = pa_stream_drain(stream, nullptr, nullptr))
                pa_operation_unref(o);
        }
    }

    // Called with the loop locked. The server may hold the whole sound: it is
    // paused and its buffer emptied at once, before the stream goes.
    void dropStream()
    {
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
                if (pa_operation* o = pa_stream_cork(m_stream, 1, nullptr, nullptr))
                    pa_operation_unref(o);
                if (pa_operation* o = pa_stream_flush(m_stream, nullptr, nullptr))
                    pa_operation_unref(o);
            }
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        m_playing.reset();
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_answerDeadline = nullptr;
    std::shared_ptr<const Wave> m_pending, m_playing;
    size_t m_position = 0;
};

} // namespace

SoundOutput& pulseOutput()
{
    // Never destroyed: the sound thread may still run when the program ends.
    static auto* const output = new PulseOutput;
    return *output;
}

} // namespace fuwapomu
