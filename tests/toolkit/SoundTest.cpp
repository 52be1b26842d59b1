// Playing sounds by plain file name: where the file is looked for, what a
// missing file gives, and that each request stops the sound still playing.

#include "toolkit/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fuwapomu;

namespace {

class RecordingOutput final : public SoundOutput {
public:
    bool play(const QString& path) override
    {
        log << "play " + QFileInfo(path).absoluteFilePath();
        return true;
    }
    void stop() override { log << "stop"; }
    void beep() override { log << "beep"; }
    QStringList log;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(current.isValid() && data.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(current.path());
        setSoundDataDir(data.path());
        setSoundOutput(&output);
    }
    void TearDown() override
    {
        setSoundOutput(nullptr);
        setSoundDataDir(std::nullopt);
        QDir::setCurrent(previousDir);
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }

    QTemporaryDir current, data;
    QString previousDir;
    RecordingOutput output;
};

TEST_F(SoundTest, CurrentDirectoryComesFirstThenTheDataFolder)
{
    touch(data.filePath("TODEMO.WAV"));
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    touch(current.filePath("TODEMO.WAV"));
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    EXPECT_EQ(output.log, QStringList({"stop", "play " + QFileInfo(data.filePath("TODEMO.WAV")).absoluteFilePath(),
                                       "stop", "play " + QFileInfo(current.filePath("TODEMO.WAV")).absoluteFilePath()}));
}

TEST_F(SoundTest, MissingFileGivesTheDefaultSoundUnlessNoDefaultIsAsked)
{
    sndPlaySound("TODEMO.WAV", SND_ASYNC);
    sndPlaySound("Dummy.wav", SND_ASYNC | SND_NODEFAULT);
    EXPECT_EQ(output.log, QStringList({"stop", "beep", "stop"}));
}

TEST_F(SoundTest, TheInstalledDataFolderLiesBesideTheProgramsFolder)
{
    setSoundDataDir(std::nullopt);
    // Installed as <prefix>/bin/fuwapomu with <prefix>/share/fuwapomu/TODEMO.WAV.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/fuwapomu");
    ASSERT_TRUE(QDir().mkpath(installed));
    touch(installed + "/TODEMO.WAV");
    EXPECT_EQ(findSoundFile("TODEMO.WAV"), QFileInfo(installed + "/TODEMO.WAV").absoluteFilePath());
    QDir(QDir::cleanPath(installed + "/..")).removeRecursively();
}

TEST_F(SoundTest, OnlyPlainNamesAreResolved)
{
    touch(data.filePath("TODEMO.WAV"));
    QDir(current.path()).mkdir("sub");
    touch(current.filePath("sub/x.wav"));
    for (const QString& name : {QString("../TODEMO.WAV"), data.filePath("TODEMO.WAV"), QString("sub/x.wav"),
                                QString(".."), QString(), QString("sub\\x.wav")}) {
        EXPECT_EQ(findSoundFile(name), QString()) << qPrintable(name);
    }
    EXPECT_FALSE(findSoundFile("TODEMO.WAV").isEmpty());
}

} // namespace
