#pragma once
// Every place where a test puts something of its own in for what the program
// takes from the world outside: the clock, the record of what the screen
// shows, the speakers, the folder sounds are read from, what ending does,
// and chance. A seam holds nothing, and the program uses its own, until a
// StandIn fills it; when the StandIn goes, what it replaced comes back.
//
//     VirtualClock clock;
//     StandIn useIt(seams::clock, &clock);

#include <QString>
#include <functional>
#include <type_traits>

namespace fuwapomu {

class Clock;
class ScreenTrace;
class SoundOutput;
class RandomSource;

template <class T> class StandIn;

template <class T> class Seam {
public:
    // What a test put in, or nullptr while the program uses its own.
    T* standIn() const { return m_standIn; }

private:
    friend class StandIn<T>;
    T* m_standIn = nullptr;
};

template <class T> class [[nodiscard]] StandIn {
public:
    StandIn(Seam<T>& seam, std::type_identity_t<T>* standIn) : m_seam(seam), m_replaced(seam.m_standIn)
    {
        seam.m_standIn = standIn;
    }
    ~StandIn() { m_seam.m_standIn = m_replaced; }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    Seam<T>& m_seam;
    T* m_replaced;
};

namespace seams {
// Every wait, and the time the trace notes.
inline Seam<Clock> clock;
// Nothing is recorded while this is empty.
inline Seam<ScreenTrace> trace;
// Where sounds are played: by default the sound server.
inline Seam<SoundOutput> sound;
// The folder searched for sounds after the current directory: by default the
// program's own folder and then the installed data folder ("" for none).
inline Seam<const QString> soundFolder;
// Runs just before End stops the process (for instance to print what happened).
inline Seam<const std::function<void()>> atEnd;
// The problems' random numbers: by default the program's own generator.
inline Seam<RandomSource> random;
// Whether assistive technology listens: by default what Qt says (on a
// platform without an accessibility bridge, never).
inline Seam<const bool> assistiveTechnology;
} // namespace seams

} // namespace fuwapomu
