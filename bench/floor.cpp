// The floors the program is measured against: a bare Qt Widgets window with
// one label. Built with FUWAPOMU_FLOOR_JINGLE it also plays the jingle through
// the program's own sound layer, so it follows whatever sound path the
// program has; built with FUWAPOMU_FLOOR_PULSE it plays it instead through
// libpulse's simple interface on a thread of its own, the leanest way to the
// sound server, for setting sound paths side by side.
#include <QApplication>
#include <QLabel>

#ifdef FUWAPOMU_FLOOR_JINGLE
#include "toolkit/Sound.h"
#endif

#ifdef FUWAPOMU_FLOOR_PULSE
#include "toolkit/Sound.h"

#include <QFile>
#include <pulse/simple.h>
#include <thread>

namespace {
void playWave(const QByteArray& bytes)
{
    const std::optional<fuwapomu::Wave> wave = fuwapomu::readWave(bytes);
    if (!wave || wave->bitsPerSample != 16)
        return;
    const pa_sample_spec format{PA_SAMPLE_S16LE, quint32(wave->sampleRate), quint8(wave->channels)};
    pa_simple* out
        = pa_simple_new(nullptr, "floor", PA_STREAM_PLAYBACK, nullptr, "jingle", &format, nullptr, nullptr, nullptr);
    if (!out)
        return;
    pa_simple_write(out, wave->samples.constData(), size_t(wave->samples.size()), nullptr);
    pa_simple_drain(out, nullptr);
    pa_simple_free(out);
}
} // namespace
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Japanese text, so that the floor loads a Japanese font as the program does.
    QLabel label(QStringLiteral("わり算のれんしゅう"));
    label.show();
#ifdef FUWAPOMU_FLOOR_JINGLE
    fuwapomu::sndPlaySound(QStringLiteral("TODEMO.WAV"), fuwapomu::SND_ASYNC);
#endif
#ifdef FUWAPOMU_FLOOR_PULSE
    QFile file(QStringLiteral("TODEMO.WAV"));
    if (file.open(QIODevice::ReadOnly))
        std::thread(playWave, file.readAll()).detach();
#endif
    return app.exec();
}
