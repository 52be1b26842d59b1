#pragma once
// Playing a wave file by its plain name: asynchronously, each request
// stopping the sound still playing.
// The sound plays on a thread of the sound system's own, so it runs on
// while the window thread sleeps.

#include "toolkit/SoundFiles.h"

#include <QString>

namespace fuwapomu {

// Every sound plays asynchronously, so SND_ASYNC changes nothing; the
// program names it where it asks for a sound to say how it is played.
constexpr quint32 SND_ASYNC = 0x1;
constexpr quint32 SND_NODEFAULT = 0x2;

// Where the sound actually goes (seams::sound).
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing the wave file; false when it is no wave file that can be played.
    virtual bool play(const QString& path) = 0;
    virtual void stop() = 0;
    // The desktop's default sound.
    virtual void beep() = 0;
};

// Starts playing the named wave file and returns at once. The name is a plain
// file name: it is looked up in the current directory, then in the program's
// own folder, then in its installed data folder, and nowhere else. A missing
// or unplayable file gives the default sound, unless SND_NODEFAULT is in
// flags. Each is reported in one line on standard error: an unplayable file
// always, a missing one when the default sound is given in its place.
// Without a sound server nothing is heard and nothing is said; a server that
// takes the connection and does not answer is said once.
void sndPlaySound(const QString& name, quint32 flags);

// One line on standard error for whoever started the program: its name, then the line.
void reportSoundProblem(const QString& line);

} // namespace fuwapomu
