#include "jingle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr int SampleRate = 44100;
constexpr double PeakLevel = 0.70; // of full scale, leaves headroom on every sound card

enum class Voice { Marimba, Bell, Bass };

struct Note {
    double start; // seconds
    int midi; // 60 = middle C
    double level; // 0..1
    Voice voice;
};

double frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One partial of a struck bar: a sine with a short raised-cosine attack and
// an exponential decay.
struct Partial {
    double ratio;
    double amplitude;
    double decay; // time constant in seconds
};

const std::vector<Partial>& partials(Voice voice)
{
    // A marimba bar rings at 1, about 4 and about 10 times its pitch; the upper
    // modes die away quickly and give the wooden knock.
    static const std::vector<Partial> marimba{{1.0, 1.0, 0.42}, {3.93, 0.30, 0.10}, {9.8, 0.08, 0.03}};
    // A small glockenspiel-like bell with inharmonic partials that ring longer.
    static const std::vector<Partial> bell{{1.0, 1.0, 0.9}, {2.76, 0.35, 0.35}, {5.40, 0.16, 0.14}, {8.93, 0.06, 0.06}};
    static const std::vector<Partial> bass{{1.0, 1.0, 0.55}, {2.0, 0.25, 0.25}};
    switch (voice) {
    case Voice::Marimba: return marimba;
    case Voice::Bell: return bell;
    case Voice::Bass: return bass;
    }
    return marimba;
}

void strike(std::vector<double>& out, const Note& note)
{
    const double f0 = frequency(note.midi);
    const double attack = note.voice == Voice::Bass ? 0.012 : 0.004;
    const auto first = static_cast<std::size_t>(std::lround(note.start * SampleRate));
    for (const Partial& p : partials(note.voice)) {
        const double f = f0 * p.ratio;
        if (f > SampleRate * 0.45)
            continue;
        const auto length = static_cast<std::size_t>(p.decay * 9.0 * SampleRate); // down to -78 dB
        for (std::size_t i = 0; i < length && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / SampleRate;
            double envelope = std::exp(-t / p.decay);
            if (t < attack)
                envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
            out[first + i] += note.level * p.amplitude * envelope * std::sin(2.0 * std::numbers::pi * f * t);
        }
    }
}

std::vector<Note> score()
{
    // 150 beats a minute; an eighth note lasts 0.2 s.  The tune climbs while
    // the little creature turns, lands on the home chord as the window
    // flashes white (about 2.05 s), and sparkles again at the wink (3.37 s).
    constexpr double e = 0.2;
    std::vector<Note> notes;
    auto marimba = [&](double beat, int midi, double level = 0.55) {
        notes.push_back({beat * e, midi, level, Voice::Marimba});
    };
    auto bell = [&](double at, int midi, double level = 0.30) { notes.push_back({at, midi, level, Voice::Bell}); };
    auto bass = [&](double beat, int midi, double level = 0.40) {
        notes.push_back({beat * e, midi, level, Voice::Bass});
    };

    // C major: G C E G | A . G F | E D | C, a plain cadence onto the home chord.
    const int melody[][2] = {{0, 67}, {1, 72}, {2, 76}, {3, 79}, {4, 81}, {6, 79}, {7, 77}, {8, 76}, {9, 74}};
    for (const auto& m : melody)
        marimba(m[0], m[1]);
    bass(0, 48);
    bass(4, 53);
    bass(8, 55);

    // Home chord at 2.05 s: marimba chord and a bell on top.
    const double home = 2.05;
    for (int midi : {72, 76, 79})
        notes.push_back({home, midi, 0.42, Voice::Marimba});
    notes.push_back({home, 48, 0.45, Voice::Bass});
    bell(home, 84, 0.34);

    // A light echo of the tune while the word-mark is drawn.
    marimba(13.0, 79, 0.34);
    marimba(14.0, 84, 0.34);

    // Sparkle for the wink: a quick rising bell arpeggio ending on high C.
    const double wink = 3.15;
    const int sparkle[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        bell(wink + 0.075 * i, sparkle[i], i == 3 ? 0.30 : 0.22);
    notes.push_back({wink + 0.225, 72, 0.30, Voice::Marimba});
    notes.push_back({wink + 0.225, 48, 0.30, Voice::Bass});
    return notes;
}

void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

QByteArray jingleWav()
{
    constexpr double seconds = 4.2;
    std::vector<double> mix(static_cast<std::size_t>(seconds * SampleRate), 0.0);
    for (const Note& note : score())
        strike(mix, note);

    // Fade the last 0.3 s to silence so the file cannot end on a click.
    const std::size_t fade = static_cast<std::size_t>(0.3 * SampleRate);
    for (std::size_t i = 0; i < fade; ++i) {
        const double g = 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(i + 1) / fade);
        mix[mix.size() - fade + i] *= g;
    }

    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? PeakLevel / peak : 1.0;

    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(mix.size() * 2));
    for (double v : mix) {
        const auto s = static_cast<qint16>(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0));
        appendLe(pcm, static_cast<quint16>(s), 2);
    }

    QByteArray wav;
    wav.append("RIFF");
    appendLe(wav, static_cast<quint32>(36 + pcm.size()), 4);
    wav.append("WAVE");
    wav.append("fmt ");
    appendLe(wav, 16, 4); // chunk size
    appendLe(wav, 1, 2); // PCM
    appendLe(wav, 1, 2); // mono
    appendLe(wav, SampleRate, 4); // sample rate
    appendLe(wav, SampleRate * 2, 4); // byte rate
    appendLe(wav, 2, 2); // block align
    appendLe(wav, 16, 2); // bits per sample
    wav.append("data");
    appendLe(wav, static_cast<quint32>(pcm.size()), 4);
    wav.append(pcm);
    return wav;
}

} // namespace assetgen
