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
#include <QFile>
#include <QtEndian>
#include <pulse/simple.h>
#include <thread>

namespace {
// The jingle is 16-bit PCM; its "fmt " and "data" chunks are all this needs.
void playWave(QByteArray wave)
{
    pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
    qsizetype at = 12;
    QByteArray samples;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        if (id == "fmt ") {
            spec.channels = quint8(qFromLittleEndian<quint16>(wave.constData() + at + 10));
            spec.rate = qFromLittleEndian<quint32>(wave.constData() + at + 12);
        } else if (id == "data") {
            samples = wave.mid(at + 8, size);
        }
        at += 8 + size + (size & 1);
    }
    pa_simple* out
        = pa_simple_new(nullptr, "floor", PA_STREAM_PLAYBACK, nullptr, "jingle", &spec, nullptr, nullptr, nullptr);
    if (!out)
        return;
    pa_simple_write(out, samples.constData(), size_t(samples.size()), nullptr);
    pa_simple_drain(out, nullptr);
    pa_simple_free(out);
}
} // namespace
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("ふわりんぴ～ぴ / ぽむぽむ"));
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
