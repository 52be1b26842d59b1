// Playing sounds by plain file name: where the file is looked for, what a
// missing file gives, and that each request stops the sound still playing.

#include "toolkit/Sound.h"

#include "toolkit/Seams.h"

#include "support/Cases.h"
#include "support/Environment.h"
#include "support/Fakes.h"
#include "support/Folders.h"
#include "support/SoundServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// The fixture gives each test its own current and data folders and records the requests
// sndPlaySound makes, such as "stop", "play <path>" and "beep".
class SoundTest : public ::testing::Test {
protected:
    // Without valid folders no file could be placed, so the test stops here.
    void SetUp() override { ASSERT_TRUE(folders.isValid()); }

    SoundFolders folders;
    RecordingSound output;
};

TEST_F(SoundTest, CurrentDirectoryComesFirstThenTheDataFolder)
{
    // The first call finds only the data folder's copy; once the current folder has one too, the
    // second call plays that one instead.
    putFile(folders.inData("TODEMO.WAV"));
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    putFile(folders.inCurrent("TODEMO.WAV"));
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    // Every call begins with a stop, even when nothing was playing.
    EXPECT_EQ(output.requests(),
        QStringList(
            {"stop", "play " + folders.inData("TODEMO.WAV"), "stop", "play " + folders.inCurrent("TODEMO.WAV")}));
}

TEST_F(SoundTest, MissingFileGivesTheDefaultSoundAndALineUnlessNoDefaultIsAsked)
{
    testing::internal::CaptureStderr();
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    sndPlaySound("Dummy.wav", SND_ASYNC | SND_NODEFAULT);
    // Only one line is printed: the missing TODEMO.WAV names the current folder and then the data
    // folder, while the SND_NODEFAULT call stays silent.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        QStringLiteral("toolkit_test: TODEMO.WAV is in none of %1, %2: the default sound instead\n")
            .arg(QDir::currentPath(), folders.dataPath())
            .toStdString());
    // The missing file without SND_NODEFAULT beeps; with it, only the stop remains.
    EXPECT_EQ(output.requests(), QStringList({"stop", "beep", "stop"}));
}

TEST_F(SoundTest, AnUnplayableFileGivesTheDefaultSoundUnlessNoDefaultIsAsked)
{
    putFile(folders.inCurrent("TODEMO.WAV"));
    output.playable = false;
    const QString path = folders.inCurrent("TODEMO.WAV");
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    sndPlaySound("TODEMO.WAV", SND_ASYNC | SND_NODEFAULT);
    // The play is attempted each time; the beep follows the failed play only when SND_NODEFAULT is
    // absent.
    EXPECT_EQ(output.requests(), QStringList({"stop", "play " + path, "beep", "stop", "play " + path}));
}

TEST_F(SoundTest, ThenTheProgramsOwnFolderThenTheInstalledDataFolderBesideIt)
{
    // The sound folder seam is set to null for this test, so lookup falls through to the program's
    // folder and the installed data folder.
    StandIn<const QString> installedFolder(seams::soundFolder, nullptr);
    // Installed as <prefix>/bin/fuwapomu with <prefix>/share/fuwapomu/TODEMO.WAV;
    // a build keeps the jingle beside the program.
    const QString program = QCoreApplication::applicationDirPath();
    // For a program in <prefix>/bin, this is <prefix>/share/fuwapomu.
    const QString installed = QDir::cleanPath(program + "/../share/fuwapomu");
    ASSERT_TRUE(QDir().mkpath(installed));
    putFile(installed + "/TODEMO.WAV");
    EXPECT_EQ(findSoundFile("TODEMO.WAV"), QFileInfo(installed + "/TODEMO.WAV").absoluteFilePath());
    putFile(program + "/TODEMO.WAV");
    EXPECT_EQ(findSoundFile("TODEMO.WAV"), QFileInfo(program + "/TODEMO.WAV").absoluteFilePath());
    putFile(folders.inCurrent("TODEMO.WAV"));
    // The order is current folder, then the program's folder, then the installed folder: each copy
    // added takes precedence over those added before it.
    EXPECT_EQ(findSoundFile("TODEMO.WAV"), folders.inCurrent("TODEMO.WAV"));
    QFile::remove(program + "/TODEMO.WAV");
    // Removes the share folder created beside the program's folder, together with the installed
    // copy.
    QDir(QDir::cleanPath(installed + "/..")).removeRecursively();
}

TEST_F(SoundTest, OnlyPlainNamesAreResolved)
{
    putFile(folders.inData("TODEMO.WAV"));
    QDir(folders.currentPath()).mkdir("sub");
    putFile(folders.inCurrent("sub/x.wav"));
    // Names with a parent step, an absolute path, a subfolder with either slash, ".." and the
    // empty string are all refused, even where a file exists at that place.
    for (const QString& name : {QString("../TODEMO.WAV"), folders.inData("TODEMO.WAV"), QString("sub/x.wav"),
             QString(".."), QString(), QString("sub\\x.wav")}) {
        EXPECT_EQ(findSoundFile(name), QString()) << qPrintable(name);
    }
    // The plain name still resolves, so the refusals above come from the name's form, not from a
    // missing file.
    EXPECT_FALSE(findSoundFile("TODEMO.WAV").isEmpty());
}

} // namespace

namespace {

struct WaveLayout {
    // Not 0: an extensible format chunk naming these speakers.
    quint32 channelMask = 0;
    // The pad byte after the odd-length chunk that comes first.
    bool padded = true;
    quint32 claimedDataLength = 0; // 0: the samples' own length
};

// A wave file's bytes: a RIFF header, an odd-length chunk, a format chunk and a data chunk.
QByteArray waveFile(
    quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& samples, WaveLayout layout = {})
{
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Bytes per frame: stereo 16-bit gives 2 * 16 / 8 = 4.
    const quint16 align = quint16(channels * bits / 8);
    // With a speaker mask the tag becomes 0xFFFE and the real tag moves into the extension; the
    // byte rate is the rate times the frame size, 88200 for mono 16-bit at 44100.
    QByteArray fmt = le16(layout.channelMask ? 0xFFFE : tag) + le16(channels) + le32(rate) + le32(rate * align)
        + le16(align) + le16(bits);
    // The extension is 22 bytes: valid bits (2), the mask (4), then the tag and 14 fixed bytes
    // making up a 16-byte field.
    if (layout.channelMask)
        fmt += le16(22) + le16(bits) + le32(layout.channelMask) + le16(tag)
            + QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // The LIST chunk claims 3 bytes, an odd length, so a reader must step over the pad byte when
    // it is present and cope when it is missing.
    QByteArray body = "WAVE" + QByteArray("LIST") + le32(3) + "abc" + QByteArray(layout.padded ? 1 : 0, '\0')
        + "fmt " + le32(quint32(fmt.size())) + fmt + "data"
        + le32(layout.claimedDataLength ? layout.claimedDataLength : quint32(samples.size())) + samples;
    // The RIFF length counts everything after its own 8-byte header.
    return "RIFF" + le32(quint32(body.size())) + body;
}

struct WaveCase {
    const char* name;
    QByteArray bytes;
    // A negative sampleBytes marks a file readWave must refuse; the other fields are then ignored.
    int channels, rate, bits, sampleBytes; // sampleBytes < 0: rejected
    quint32 channelMask = 0;
};

class WaveReading : public ::testing::TestWithParam<WaveCase> { };

TEST_P(WaveReading, TakesPlainPcmAndRejectsTheRest)
{
    const WaveCase& c = GetParam();
    QString error;
    const std::optional<Wave> wave = readWave(c.bytes, &error);
    // A refused file must give no wave and a non-empty error message.
    if (c.sampleBytes < 0) {
        EXPECT_FALSE(wave.has_value());
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    ASSERT_TRUE(wave.has_value()) << qPrintable(error);
    EXPECT_EQ(wave->channels, c.channels);
    EXPECT_EQ(wave->sampleRate, c.rate);
    EXPECT_EQ(wave->bitsPerSample, c.bits);
    EXPECT_EQ(wave->samples.size(), c.sampleBytes);
    EXPECT_EQ(wave->channelMask, c.channelMask);
}

// Eight bytes are four frames both for mono 16-bit and for stereo 8-bit, since each frame there is
// 2 bytes.
const QByteArray fourFrames(8, '\x10');

// In DataLengthBeyondTheFile the 7 bytes held make one whole 4-byte stereo 16-bit frame, so 4
// bytes are kept; TruncatedHeader's 30 bytes end two bytes into the format chunk's length field
// (24 bytes reach the pad, 4 more are "fmt ").
INSTANTIATE_TEST_SUITE_P(Sound, WaveReading,
    ::testing::Values(WaveCase{"Mono16", waveFile(1, 1, 44100, 16, fourFrames), 1, 44100, 16, 8},
        WaveCase{"Stereo8", waveFile(1, 2, 22050, 8, fourFrames), 2, 22050, 8, 8},
        // A data length that claims more than the file holds is cut to whole frames of the file.
        WaveCase{"DataLengthBeyondTheFile", waveFile(1, 2, 44100, 16, QByteArray(7, 'x'), {.claimedDataLength = 1000000}),
            2, 44100, 16, 4},
        // Some writers leave out the pad byte after a chunk of odd length.
        WaveCase{"OddChunkWithoutItsPadByte", waveFile(1, 1, 44100, 16, fourFrames, {.padded = false}), 1, 44100, 16, 8},
        WaveCase{"SevenOneWithItsSpeakers", waveFile(1, 8, 48000, 16, QByteArray(32, 'x'), {.channelMask = 0x63F}), 8,
            48000, 16, 32, 0x63F},
        WaveCase{"Compressed", waveFile(2, 1, 44100, 4, fourFrames), 0, 0, 0, -1},
        WaveCase{"TwelveBit", waveFile(1, 1, 44100, 12, fourFrames), 0, 0, 0, -1},
        WaveCase{"NoChannels", waveFile(1, 0, 44100, 16, fourFrames), 0, 0, 0, -1},
        WaveCase{"NoSamples", waveFile(1, 1, 44100, 16, QByteArray()), 0, 0, 0, -1},
        WaveCase{"TextFile", QByteArray("hello, this is not a sound"), 0, 0, 0, -1},
        WaveCase{"TruncatedHeader", waveFile(1, 1, 44100, 16, fourFrames).left(30), 0, 0, 0, -1},
        WaveCase{"Empty", QByteArray(), 0, 0, 0, -1}),
    CaseName());

TEST(SoundRealOutput, AnUnplayableFileIsReportedInOneLine)
{
    // The real output rejects a file that is no wave file before anything is played.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The RIFF and WAVE markers are present, but there is no format chunk behind them.
    putFile(dir.filePath("Broken.wav"), "RIFF....WAVEjunk");
    const QString folder = dir.path();
    // The seam points the lookup at the temporary folder holding Broken.wav.
    StandIn<const QString> brokenFileFolder(seams::soundFolder, &folder);
    testing::internal::CaptureStderr();
    // The real output, with no sound server to reach.
    EnvironmentVariable noServer("PULSE_SERVER", "unix:/nonexistent/fuwapomu-test/native");
    sndPlaySound("Broken.wav", SND_ASYNC | SND_NODEFAULT);
    const std::string said = testing::internal::GetCapturedStderr();
    // With SND_NODEFAULT the failure yields only this line, with no fallback sound.
    EXPECT_EQ(said, "toolkit_test: cannot play Broken.wav: it has no format chunk\n");
}

// Against a server of the test's own: files of seven and eight channels reach
// it with the speakers they are for, and the desktop's bell reaches it
// without anything written into a new user's home.
TEST(SoundRealOutput, ManyChannelsReachTheServerWithTheirSpeakersTheBellWritesNothing)
{
    SoundServer server;
    // Without the test's own server the checks below could not see the streams, so the test is
    // skipped.
    if (!server.listening())
        GTEST_SKIP() << "no PulseAudio server of the test's own can run here (Debian package pulseaudio)";
    QTemporaryDir home, files;
    ASSERT_TRUE(home.isValid() && files.isValid());
    const QString folder = files.path();
    StandIn<const QString> soundFolder(seams::soundFolder, &folder);
    // A fresh home with the XDG folders unset sends anything the sound client would write into an
    // empty directory, which is checked at the end.
    EnvironmentVariable newHome("HOME", home.path().toLocal8Bit());
    EnvironmentVariable noCache("XDG_CACHE_HOME", std::nullopt);
    EnvironmentVariable noConfig("XDG_CONFIG_HOME", std::nullopt);
    EnvironmentVariable noData("XDG_DATA_HOME", std::nullopt);
    // Every stream from here on goes to the test's own server.
    EnvironmentVariable toTheServer("PULSE_SERVER", server.address().toLocal8Bit());

    struct {
        const char* name;
        QByteArray bytes;
        const char* stream;
    } const files_[] = {
        {"Seven.wav", waveFile(1, 7, 44100, 16, QByteArray(44100 * 14, '\0')),
            "s16le 7ch 44100Hz and channel map front-left,front-right,front-center,lfe,rear-center,side-left,side-right"},
        {"Eight.wav", waveFile(1, 8, 48000, 16, QByteArray(48000 * 16, '\0'), {.channelMask = 0x63F}),
            "s16le 8ch 48000Hz and channel map "
            "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right"},
    };
    for (const auto& file : files_) {
        putFile(files.filePath(file.name), file.bytes);
        sndPlaySound(file.name, SND_ASYNC | SND_NODEFAULT);
        // The server log must show the stream's sample format and channel map within 15 seconds;
        // on failure the whole log is printed.
        EXPECT_TRUE(server.waitForLog(QString::fromLatin1(file.stream), 15000)) << file.name << "\n"
                                                                                 << server.log().toStdString();
    }
    // With two file streams logged, the next stream looked for is "Created input 2 ", which the
    // bell has to create.
    const qsizetype streams = server.log().count(QStringLiteral("Created input"));
    // A missing file without SND_NODEFAULT falls back to the default sound, which here is the
    // desktop's bell.
    sndPlaySound("Missing.wav", SND_ASYNC);
    EXPECT_TRUE(server.waitForLog(QStringLiteral("Created input %1 ").arg(streams), 15000)) << "the bell is sent";
    sndPlaySound("Dummy.wav", SND_ASYNC | SND_NODEFAULT);
    // After the bell and a silent call, the new home must still have no entries at all, hidden
    // ones included.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

} // namespace
