#include "toolkit/Sound.h"

#include "toolkit/PulseOutput.h"
#include "toolkit/Seams.h"
#include "toolkit/SoundFiles.h"

#include <QCoreApplication>
#include <cstdio>

namespace fuwapomu {

namespace {
SoundOutput& output()
{
    SoundOutput* standIn = seams::sound.standIn();
    return standIn ? *standIn : pulseOutput();
}
} // namespace

void reportSoundProblem(const QString& line)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(line));
    std::fflush(stderr);
}

void sndPlaySound(const QString& name, quint32 flags)
{
    // Stopping comes first, so even a request that finds nothing silences the sound before it.
    output().stop();
    const QString path = findSoundFile(name);
    if (path.isEmpty() && !(flags & SND_NODEFAULT))
        reportSoundProblem(QStringLiteral("%1 is in none of %2: the default sound instead")
                               .arg(name, soundFolders().join(QStringLiteral(", "))));
    // play is tried only when a file was found; a missing file or a false from play both lead to
    // the beep below.
    const bool playing = !path.isEmpty() && output().play(path);
    if (!playing && !(flags & SND_NODEFAULT))
        output().beep();
}

} // namespace fuwapomu
