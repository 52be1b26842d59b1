#pragma once
// What the demo tests share: a sound layer that records every request with
// its virtual time, and a fixture that runs the demo from a fresh state.

#include "demo/Demoform.h"
#include "support/Harness.h"
#include "toolkit/Clock.h"
#include "toolkit/Runtime.h"
#include "toolkit/Sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fuwapomu::test {

// "0 stop", "0 play /tmp/x/TODEMO.WAV", "1500 beep": what reached the speakers, and when.
class RecordingSound final : public SoundOutput {
public:
    RecordingSound() { setSoundOutput(this); }
    ~RecordingSound() override { setSoundOutput(nullptr); }
    bool play(const QString& path) override
    {
        log << at() + "play " + path;
        return true;
    }
    void stop() override { log << at() + "stop"; }
    void beep() override { log << at() + "beep"; }
    QStringList log;

private:
    static QString at() { return QString::number(clock().now()) + ' '; }
};

// Runs each test from a temporary current directory that holds the jingle,
// with an empty data folder, and leaves the demo window unloaded.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(current.isValid() && data.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(current.path());
        setSoundDataDir(data.path());
        putFile(current.filePath("TODEMO.WAV"));
        demo.NoPlayMode = 0;
    }
    void TearDown() override
    {
        demo.Unload();
        DoEvents();
        demo.NoPlayMode = 0;
        setSoundDataDir(std::nullopt);
        QDir::setCurrent(previousDir);
    }
    static void putFile(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    QString jingleIn(const QTemporaryDir& dir) const
    {
        return QFileInfo(dir.filePath("TODEMO.WAV")).absoluteFilePath();
    }

    Demoform& demo = Demoform::instance();
    QTemporaryDir current, data;
    QString previousDir;
};

} // namespace fuwapomu::test
