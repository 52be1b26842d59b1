#pragma once
// The sound files the program plays: where a plain name is looked for, and
// their samples, read as a sound server takes them (PCM wave files, and the
// desktop's bell, an Ogg Vorbis file). Nothing here plays a sound.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace fuwapomu {

// Far more than any jingle; a larger file is not read at all.
constexpr qint64 MaxSoundFileBytes = 64 * 1024 * 1024;

// Uncompressed PCM samples, as the sound server takes them.
struct Wave {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0; // 8 (unsigned), 16, 24 or 32 (signed, little-endian)
    // The speakers the channels are for, one bit each (front left 0x1, front
    // right 0x2, ...), as an extensible format chunk gives them; 0 when not given.
    quint32 channelMask = 0;
    QByteArray samples;
};
// Reads a RIFF/WAVE file's bytes; on failure returns nothing and says why in *error.
std::optional<Wave> readWave(const QByteArray& bytes, QString* error = nullptr);
// Reads the wave file at path; on failure returns nothing and says why in *error.
std::optional<Wave> readWaveFile(const QString& path, QString* error = nullptr);

// Where a plain name is looked for, in order: the current folder, the
// program's own (where a build keeps the jingle), the installed data folder.
QStringList soundFolders();
// The file a plain name stands for, or "" when there is none.
QString findSoundFile(const QString& name);

// The desktop's default sound: the bell of the freedesktop sound theme,
// looked up as the sound theme rules have it; nothing when there is none.
std::optional<Wave> themeBell();

} // namespace fuwapomu
