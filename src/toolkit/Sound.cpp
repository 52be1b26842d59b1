#include "toolkit/Sound.h"

#include "toolkit/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <pulse/pulseaudio.h>

namespace fuwapomu {

namespace {
// Far more than any jingle; a larger file is not read at all.
constexpr qint64 MaxWaveFileBytes = 64 * 1024 * 1024;

void report(const QString& line)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
    std::fflush(stderr);
}

// The sound server to talk to, or "" for none. Only a server that is
// named or already listening is used: looking further would make the sound
// library create folders of its own, and the program writes nothing.
QByteArray soundServer()
{
    if (const QByteArray named = qgetenv("PULSE_SERVER"); !named.isEmpty())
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

// The desktop's default sound: the sound theme's bell through libcanberra,
// which is loaded only when the bell is first needed.
bool playThemeBell()
{
    const QByteArray server = soundServer();
    if (server.isEmpty())
        return false;
    // libcanberra finds the server through the environment.
    qputenv("PULSE_SERVER", server);
    keepTheLibraryFromMakingACookie();
    using Create = int (*)(void**);
    using Play = int (*)(void*, quint32, ...);
    static void* const library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    static const auto create = reinterpret_cast<Create>(dlsym(library, "ca_context_create"));
    static const auto play = reinterpret_cast<Play>(dlsym(library, "ca_context_play"));
    static void* context = nullptr;
    if (!create || !play || (!context && create(&context) != 0))
        return false;
    return play(context, 0, "event.id", "bell-window-system", nullptr) == 0;
}

// Sends the samples to the PulseAudio (or PipeWire) server from the sound
// library's own thread: the window thread only hands over a request.
class PulseOutput final : public SoundOutput {
public:
    bool play(const QString& path) override
    {
        QFile file(path);
        QString error;
        std::optional<Wave> wave;
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        else if (file.size() > MaxWaveFileBytes)
            error = QStringLiteral("the file is too large");
        else
            wave = readWave(file.readAll(), &error);
        if (!wave) {
            report(QStringLiteral("cannot play %1: %2").arg(QFileInfo(path).fileName(), error));
            return false;
        }
        if (!startLoop())
            return true;
        pa_threaded_mainloop_lock(m_loop);
        dropStream();
        m_pending = std::make_shared<const Wave>(std::move(*wave));
        const pa_context_state_t state = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
        if (state == PA_CONTEXT_READY)
            startStream();
        else if (!PA_CONTEXT_IS_GOOD(state))
            connect();
        pa_threaded_mainloop_unlock(m_loop);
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

    void beep() override
    {
        if (!playThemeBell())
            QApplication::beep();
    }

private:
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
        pa_context_connect(m_context, server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
    }

    static void contextChanged(pa_context* context, void* self)
    {
        if (pa_context_get_state(context) == PA_CONTEXT_READY)
            static_cast<PulseOutput*>(self)->startStream();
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
        m_stream = pa_stream_new(m_context, "sound", &format, nullptr);
        if (!m_stream)
            return;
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
    std::shared_ptr<const Wave> m_pending, m_playing;
    size_t m_position = 0;
};

// The installed data folder: beside the program's own folder, as installed.
QString dataDir()
{
    if (const QString* folder = seams::soundFolder.standIn())
        return *folder;
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" FUWAPOMU_BIN_TO_DATA));
}

SoundOutput& output()
{
    // Never destroyed: the sound thread may still run when the program ends.
    static auto* const real = new PulseOutput;
    SoundOutput* standIn = seams::sound.standIn();
    return standIn ? *standIn : *real;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }
} // namespace

std::optional<Wave> readWave(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<Wave> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    Wave wave;
    bool haveFormat = false;
    int blockAlign = 0;
    qint64 at = 12;
    while (at + 8 <= size) {
        const char* chunk = data + at;
        const qint64 length = le32(chunk + 4);
        const qint64 body = at + 8;
        const qint64 available = std::min(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16)
                return fail("its format chunk is too short");
            quint16 tag = le16(chunk + 8);
            if (tag == 0xFFFE && available >= 26)
                tag = le16(chunk + 8 + 24); // the sub-format's first two bytes
            if (tag != 1)
                return fail("it is compressed (only PCM wave files are played)");
            wave.channels = le16(chunk + 10);
            const quint32 rate = le32(chunk + 12);
            wave.bitsPerSample = le16(chunk + 22);
            if (wave.channels < 1 || wave.channels > 8 || rate < 1000 || rate > 384000)
                return fail("its channels or sample rate are out of range");
            if (wave.bitsPerSample != 8 && wave.bitsPerSample != 16 && wave.bitsPerSample != 24
                && wave.bitsPerSample != 32)
                return fail("its sample size is not 8, 16, 24 or 32 bits");
            wave.sampleRate = int(rate);
            blockAlign = wave.channels * wave.bitsPerSample / 8;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return fail("its samples come before their format");
            // A length that claims more than the file holds is cut to the file.
            wave.samples = bytes.mid(body, available - available % blockAlign);
            if (wave.samples.isEmpty())
                return fail("it holds no samples");
            return wave;
        }
        at = body + length + (length & 1);
    }
    return fail(haveFormat ? "it holds no samples" : "it has no format chunk");
}

QString findSoundFile(const QString& name)
{
    if (!isPlainName(name))
        return {};
    QStringList dirs{QDir::currentPath()};
    if (const QString data = dataDir(); !data.isEmpty())
        dirs << data;
    for (const QString& dir : dirs) {
        const QFileInfo file(QDir(dir), name);
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

void sndPlaySound(const QString& name, quint32 flags)
{
    output().stop();
    const QString path = findSoundFile(name);
    const bool playing = !path.isEmpty() && output().play(path);
    if (!playing && !(flags & SND_NODEFAULT))
        output().beep();
}

} // namespace fuwapomu
