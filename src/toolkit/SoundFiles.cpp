#include "toolkit/SoundFiles.h"

#include "toolkit/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vorbis/vorbisfile.h>

namespace fuwapomu {

namespace {
// An Ogg Vorbis file's samples as 16-bit PCM; nothing when it cannot be read.
std::optional<Wave> readVorbis(const QString& path)
{
    OggVorbis_File file;
    if (ov_fopen(QFile::encodeName(path).constData(), &file) != 0)
        return std::nullopt;
    Wave wave;
    bool whole = false;
    // Only mono and stereo streams are taken; any other channel count gives nothing.
    if (const vorbis_info* info = ov_info(&file, -1); info && info->channels >= 1 && info->channels <= 2) {
        wave.channels = info->channels;
        wave.sampleRate = int(info->rate);
        wave.bitsPerSample = 16;
        char block[4096];
        int section = 0;
        long n;
        // ov_read is asked for little-endian, 2-byte, signed samples. A hole in the stream is
        // skipped, not fatal. Bytes past MaxSoundFileBytes are dropped, but reading goes on to the
        // end.
        while ((n = ov_read(&file, block, sizeof block, 0, 2, 1, &section)) > 0 || n == OV_HOLE)
            if (n > 0 && wave.samples.size() + n <= MaxSoundFileBytes)
                wave.samples.append(block, qsizetype(n));
        // Only a read that reached the end (0) and got some samples counts; a negative error code
        // gives nothing.
        whole = n == 0 && !wave.samples.isEmpty();
    }
    ov_clear(&file);
    return whole ? std::optional<Wave>(std::move(wave)) : std::nullopt;
}

bool isPlainName(const QString& name)
{
    // Separators, "." and ".." and a NUL are refused, so a name can only pick a file directly
    // inside one of the searched folders.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }

// How much the bytes at a position look like a chunk's name and length: 2 for
// a chunk the reader knows, 1 for four printable characters, 0 otherwise.
int chunkNameLikelihood(const QByteArray& bytes, qint64 at)
{
    // A chunk header is 8 bytes (name and length), so fewer than 8 left means no chunk.
    if (at < 0 || at + 8 > bytes.size())
        return 0;
    const QByteArray name = bytes.mid(at, 4);
    if (name == "fmt " || name == "data")
        return 2;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }) ? 1 : 0;
}
} // namespace

QStringList soundFolders()
{
    QStringList folders{QDir::currentPath()};
    if (const QString* folder = seams::soundFolder.standIn()) {
        if (!folder->isEmpty())
            folders << *folder;
    } else if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        // cleanPath resolves the relative data path against the program's folder, so any ".." in
        // it is folded away.
        folders << program << QDir::cleanPath(program + QStringLiteral("/" FUWAPOMU_BIN_TO_DATA));
    }
    return folders;
}

std::optional<Wave> readWave(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<Wave> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    // The 12-byte header: "RIFF", a length that is not checked, and "WAVE".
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
        // A length claiming more than the file holds is clamped to the bytes left after the
        // header.
        const qint64 available = std::min(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16)
                return fail("its format chunk is too short");
            quint16 tag = le16(chunk + 8);
            // For an extensible format (0xFFFE), the body holds the channel mask at offset 20 and
            // the sub-format's tag at 24, and that tag is the one checked.
            if (tag == 0xFFFE && available >= 26) {
                wave.channelMask = le32(chunk + 8 + 20);
                tag = le16(chunk + 8 + 24); // the sub-format's first two bytes
            }
            // Only tag 1, integer PCM, is accepted; floating-point and compressed formats are
            // refused.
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
            // Bytes per frame, e.g. 2 channels × 16 bits / 8 = 4, used to cut the data to whole
            // frames.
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
        // An odd length is followed by a pad byte, which some writers leave
        // out: then the next chunk's name starts one byte earlier.
        at = body + length;
        // For example, a 5-byte chunk body at 20 puts the next header at 25, or at 26 with the pad
        // byte. Whichever of the two looks more like a chunk name wins, and a tie goes to the
        // padded position.
        if ((length & 1) && chunkNameLikelihood(bytes, at + 1) >= chunkNameLikelihood(bytes, at))
            ++at;
    }
    // The loop also ends when a length points past the file's end.
    return fail(haveFormat ? "it holds no samples" : "it has no format chunk");
}

std::optional<Wave> readWaveFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // The size is checked before readAll, so a huge file is never loaded into memory.
    if (file.size() > MaxSoundFileBytes) {
        if (error)
            *error = QStringLiteral("the file is too large");
        return std::nullopt;
    }
    return readWave(file.readAll(), error);
}

QString findSoundFile(const QString& name)
{
    if (!isPlainName(name))
        return {};
    for (const QString& dir : soundFolders()) {
        const QFileInfo file(QDir(dir), name);
        // The first folder with a readable regular file wins, and a directory of that name is
        // passed over.
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

std::optional<Wave> themeBell()
{
    // The XDG base directory defaults stand in for variables that are unset or empty.
    QStringList dataDirs{qEnvironmentVariableIsEmpty("XDG_DATA_HOME")
            ? QDir::homePath() + QStringLiteral("/.local/share")
            : qEnvironmentVariable("XDG_DATA_HOME")};
    dataDirs += (qEnvironmentVariableIsEmpty("XDG_DATA_DIRS") ? QStringLiteral("/usr/local/share:/usr/share")
                                                              : qEnvironmentVariable("XDG_DATA_DIRS"))
                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The name is the outer loop, so the most specific bell in any folder comes before a plainer
    // one. The first file that exists decides: if it cannot be read, the result is nothing, and
    // later candidates are not tried.
    for (const char* name : {"bell-window-system", "bell-window", "bell"})
        for (const QString& dir : dataDirs)
            for (const char* type : {"oga", "ogg", "wav"}) {
                const QString path = dir
                    + QStringLiteral("/sounds/freedesktop/stereo/%1.%2").arg(QLatin1String(name), QLatin1String(type));
                if (!QFileInfo::exists(path))
                    continue;
                // Only "wav" starts with 'w'; "oga" and "ogg" go to the Vorbis reader.
                if (type[0] == 'w')
                    return readWaveFile(path);
                return readVorbis(path);
            }
    return std::nullopt;
}

} // namespace fuwapomu
