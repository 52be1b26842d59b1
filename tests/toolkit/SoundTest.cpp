// Playing sounds by plain file name: where the file is looked for, what a
// missing file gives, and that each request stops the sound still playing.

#include "toolkit/Sound.h"

#include "toolkit/Seams.h"

#include "support/Cases.h"
#include "support/Environment.h"
#include "support/Fakes.h"
#include "support/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folders.isValid()); }

    SoundFolders folders;
    RecordingSound output;
};

TEST_F(SoundTest, CurrentDirectoryComesFirstThenTheDataFolder)
{
    putFile(folders.inData("TODEMO.WAV"));
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    putFile(folders.inCurrent("TODEMO.WAV"));
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    EXPECT_EQ(output.requests(),
        QStringList(
            {"stop", "play " + folders.inData("TODEMO.WAV"), "stop", "play " + folders.inCurrent("TODEMO.WAV")}));
}

TEST_F(SoundTest, MissingFileGivesTheDefaultSoundUnlessNoDefaultIsAsked)
{
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    sndPlaySound("Dummy.wav", SND_ASYNC | SND_NODEFAULT);
    EXPECT_EQ(output.requests(), QStringList({"stop", "beep", "stop"}));
}

TEST_F(SoundTest, AnUnplayableFileGivesTheDefaultSoundUnlessNoDefaultIsAsked)
{
    putFile(folders.inCurrent("TODEMO.WAV"));
    output.playable = false;
    const QString path = folders.inCurrent("TODEMO.WAV");
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    sndPlaySound("TODEMO.WAV", SND_ASYNC | SND_NODEFAULT);
    EXPECT_EQ(output.requests(), QStringList({"stop", "play " + path, "beep", "stop", "play " + path}));
}

TEST_F(SoundTest, TheInstalledDataFolderLiesBesideTheProgramsFolder)
{
    StandIn<const QString> installedFolder(seams::soundFolder, nullptr);
    // Installed as <prefix>/bin/fuwapomu with <prefix>/share/fuwapomu/TODEMO.WAV.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/fuwapomu");
    ASSERT_TRUE(QDir().mkpath(installed));
    putFile(installed + "/TODEMO.WAV");
    EXPECT_EQ(findSoundFile("TODEMO.WAV"), QFileInfo(installed + "/TODEMO.WAV").absoluteFilePath());
    QDir(QDir::cleanPath(installed + "/..")).removeRecursively();
}

TEST_F(SoundTest, OnlyPlainNamesAreResolved)
{
    putFile(folders.inData("TODEMO.WAV"));
    QDir(folders.currentPath()).mkdir("sub");
    putFile(folders.inCurrent("sub/x.wav"));
    for (const QString& name : {QString("../TODEMO.WAV"), folders.inData("TODEMO.WAV"), QString("sub/x.wav"),
             QString(".."), QString(), QString("sub\\x.wav")}) {
        EXPECT_EQ(findSoundFile(name), QString()) << qPrintable(name);
    }
    EXPECT_FALSE(findSoundFile("TODEMO.WAV").isEmpty());
}

} // namespace

namespace {

// A wave file's bytes: a RIFF header, a format chunk and a data chunk.
QByteArray waveFile(
    quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& samples, quint32 claimedDataLength = 0)
{
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const quint16 align = quint16(channels * bits / 8);
    QByteArray fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    QByteArray body = "WAVE" + QByteArray("LIST") + le32(3) + "abc" + QByteArray(1, '\0') // a padded odd chunk first
        + "fmt " + le32(quint32(fmt.size())) + fmt + "data"
        + le32(claimedDataLength ? claimedDataLength : quint32(samples.size())) + samples;
    return "RIFF" + le32(quint32(body.size())) + body;
}

struct WaveCase {
    const char* name;
    QByteArray bytes;
    int channels, rate, bits, sampleBytes; // sampleBytes < 0: rejected
};

class WaveReading : public ::testing::TestWithParam<WaveCase> { };

TEST_P(WaveReading, TakesPlainPcmAndRejectsTheRest)
{
    const WaveCase& c = GetParam();
    QString error;
    const std::optional<Wave> wave = readWave(c.bytes, &error);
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
}

const QByteArray fourFrames(8, '\x10');

INSTANTIATE_TEST_SUITE_P(Sound, WaveReading,
    ::testing::Values(WaveCase{"Mono16", waveFile(1, 1, 44100, 16, fourFrames), 1, 44100, 16, 8},
        WaveCase{"Stereo8", waveFile(1, 2, 22050, 8, fourFrames), 2, 22050, 8, 8},
        // A data length that claims more than the file holds is cut to whole frames of the file.
        WaveCase{"DataLengthBeyondTheFile", waveFile(1, 2, 44100, 16, QByteArray(7, 'x'), 1000000), 2, 44100, 16, 4},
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
    putFile(dir.filePath("Broken.wav"), "RIFF....WAVEjunk");
    const QString folder = dir.path();
    StandIn<const QString> brokenFileFolder(seams::soundFolder, &folder);
    testing::internal::CaptureStderr();
    // The real output, with no sound server to reach.
    EnvironmentVariable noServer("PULSE_SERVER", "unix:/nonexistent/fuwapomu-test/native");
    sndPlaySound("Broken.wav", SND_ASYNC | SND_NODEFAULT);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "toolkit_test: cannot play Broken.wav: it has no format chunk\n");
}

} // namespace
