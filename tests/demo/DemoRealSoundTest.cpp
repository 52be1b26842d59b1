// The jingle through the real sound output: a PulseAudio server of the test's
// own with a null sink, whose monitor is recorded while the demo runs. The
// jingle must be heard, and a Shift key must cut it off. Sound takes real
// time, so this test waits in real time where the recording needs it.
// Without pulseaudio and parec, or where the server cannot run, it is
// skipped; run-real-sound-test.sh runs it.

#include "DemoSupport.h"

#include "support/ExpectedTimelines.h"

#include "app/FuwaPomu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

constexpr int BytesPerSecond = 44100 * 2; // the recording: 16-bit mono at 44.1 kHz

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Until the recording holds `bytes`, with the program's events processed
// meanwhile; the recorder may fall behind on a busy computer, so the
// deadline is generous.
void waitRecorded(const std::function<qint64()>& recorded, qint64 bytes)
{
    QElapsedTimer timer;
    timer.start();
    while (recorded() < bytes) {
        if (timer.elapsed() > 60000)
            fail("the recording stopped growing");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The root mean square of the samples between two byte offsets of the recording.
double rms(const QByteArray& raw, qint64 from, qint64 to)
{
    from &= ~qint64(1);
    to = std::min<qint64>(to, raw.size()) & ~qint64(1);
    if (to <= from)
        return -1;
    double sum = 0;
    for (qint64 i = from; i < to; i += 2) {
        const auto s = qint16(quint8(raw[i]) | (quint8(raw[i + 1]) << 8));
        sum += double(s) * s;
    }
    return std::sqrt(sum / double((to - from) / 2));
}

// A PulseAudio server in a runtime folder of its own, so that it meets no
// other server on the machine; a child of the test, stopped with it.
class PulseServer {
public:
    QString start(const QString& pulseaudio)
    {
        if (!runtime.isValid() || !config.isValid())
            return "no temporary folder";
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        server.setProcessEnvironment(environment());
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(pulseaudio,
            {"--daemonize=no", "-n", "--exit-idle-time=-1", "--log-target=stderr",
                "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-null-sink sink_name=testsink"});
        if (!server.waitForStarted(5000))
            return "pulseaudio did not start";
        if (!waitFor([&] { return QFile::exists(socket()) || server.state() == QProcess::NotRunning; }, 10000)
            || server.state() == QProcess::NotRunning)
            return "pulseaudio stopped or made no socket: " + QString::fromLocal8Bit(server.readAll()).trimmed();
        return {};
    }
    ~PulseServer()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("HOME", config.path());
        env.insert("PULSE_SERVER", "unix:" + socket());
        return env;
    }
    QString socket() const { return runtime.filePath("pulse/native"); }

private:
    QTemporaryDir runtime, config;
    QProcess server;
};

// The test's own server with the jingle in the current folder, the program's
// real sound output pointed at it, and the server's null sink recorded.
class JingleRecording {
public:
    JingleRecording(const QString& pulseaudio, const QString& parec, const QString& folder)
        : path(folder + "/monitor.raw")
    {
        if (const QString failure = server->start(pulseaudio); !failure.isEmpty())
            fail(failure.toStdString());
        qputenv("PULSE_SERVER", ("unix:" + server->socket()).toLocal8Bit());
        QFile::remove("TODEMO.WAV");
        if (!QFile::copy(QStringLiteral(FUWAPOMU_JINGLE), "TODEMO.WAV"))
            fail("cannot copy the jingle");
        recorder.setProcessEnvironment(server->environment());
        recorder.setStandardOutputFile(path);
        recorder.start(
            parec, {"-d", "testsink.monitor", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=20"});
        // parec delivers nothing for about the first second.
        if (!recorder.waitForStarted(5000) || !waitFor([&] { return recorded() > 0; }, 10000))
            fail("parec records nothing");
    }
    qint64 recorded() const { return QFileInfo(path).size(); }
    // Stops recording and the server; the samples recorded.
    QByteArray stop()
    {
        recorder.terminate();
        recorder.waitForFinished(5000);
        server.reset();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail("no recording");
        return file.readAll();
    }

private:
    std::unique_ptr<PulseServer> server = std::make_unique<PulseServer>();
    QProcess recorder;
    QString path;
};

// Runs in a process of its own, which it leaves without running the static
// destructors, while the sound library's thread may still run.
[[noreturn]] void playTheDemoOnARealServer(const QString& pulseaudio, const QString& parec, const QString& folder)
{
    JingleRecording recording(pulseaudio, parec, folder);
    auto recorded = [&] { return recording.recorded(); };

    Demoform& demo = Demoform::instance();
    VirtualTime t;
    qint64 played = 0, keyPressed = 0, afterwards = 0;
    // 1.5 s of the jingle recorded, then the key, then 1.5 s more.
    t.at(1000, [&] {
        played = recorded();
        waitRecorded(recorded, played + 3 * BytesPerSecond / 2);
        keyPressed = recorded();
        pressKey(demo.widget(), Qt::Key_Shift, Qt::ShiftModifier);
        waitRecorded(recorded, keyPressed + 3 * BytesPerSecond / 2);
        afterwards = recorded();
    });
    demo.Show();
    const QByteArray raw = recording.stop();
    // Half a second's allowance at each change for loading and the server's buffers;
    // the jingle is 4.2 s long and loud all through, so it would still sound in the second window.
    const qint64 slack = BytesPerSecond / 2;
    const double whilePlaying = rms(raw, played + slack, keyPressed);
    const double afterTheKey = rms(raw, keyPressed + slack, afterwards);
    std::fprintf(stderr, "RMS of the 16-bit samples: %.0f while the jingle plays, %.1f after the Shift key\n",
        whilePlaying, afterTheKey);
    std::fprintf(stderr, "demo ended at %lld ms, NoPlayMode %d\n", t.now(), int(demo.NoPlayMode));
    std::fprintf(stderr, "jingle heard: %s, silent after the key: %s\n", whilePlaying > 1000 ? "yes" : "no",
        afterTheKey >= 0 && afterTheKey < 30 ? "yes" : "no");
    std::fflush(stderr);
    std::_Exit(0);
}

// The longest run of near-silent samples (|s| <= 1) between two sample
// indexes, in milliseconds at 44.1 kHz.
double longestSilenceMs(const qint16* samples, qint64 from, qint64 to)
{
    qint64 longest = 0, run = 0;
    for (qint64 i = from; i < to; ++i) {
        run = std::abs(int(samples[i])) <= 1 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) * 1000.0 / 44100.0;
}

// The first sample index at which the sound is clearly audible, or -1.
qint64 onset(const qint16* samples, qint64 count)
{
    for (qint64 i = 0; i < count; ++i)
        if (std::abs(int(samples[i])) > 256)
            return i;
    return -1;
}

// How long the jingle's own score is checked for breaks: all of it but its closing chord's fade.
constexpr qint64 CheckedSamples = 44100 * 36 / 10;

// Holds a recording against the jingle's score: the recording must not break
// off where the file does not. Prints the verdict and ends the process.
[[noreturn]] void judgeBreaks(const QByteArray& raw)
{
    QFile jingleFile(QStringLiteral(FUWAPOMU_JINGLE));
    if (!jingleFile.open(QIODevice::ReadOnly))
        fail("cannot read the jingle");
    const std::optional<Wave> jingle = readWave(jingleFile.readAll());
    if (!jingle || jingle->sampleRate != 44100 || jingle->channels != 1 || jingle->bitsPerSample != 16)
        fail("the jingle is not 16-bit mono at 44.1 kHz");
    const auto* recorded = reinterpret_cast<const qint16*>(raw.constData());
    const qint64 recordedCount = raw.size() / 2;
    const auto* score = reinterpret_cast<const qint16*>(jingle->samples.constData());
    const qint64 scoreCount = jingle->samples.size() / 2;
    const qint64 heardFrom = onset(recorded, recordedCount);
    const qint64 scoreFrom = onset(score, scoreCount);
    if (heardFrom < 0 || scoreFrom < 0)
        fail("the jingle was not heard");
    if (heardFrom + CheckedSamples > recordedCount || scoreFrom + CheckedSamples > scoreCount)
        fail("the recording is shorter than the jingle");
    const double inRecording = longestSilenceMs(recorded, heardFrom, heardFrom + CheckedSamples);
    const double inFile = longestSilenceMs(score, scoreFrom, scoreFrom + CheckedSamples);
    std::fprintf(
        stderr, "longest silence in the first 3.6 s: %.1f ms recorded, %.1f ms in the file\n", inRecording, inFile);
    std::fprintf(stderr, "the file has no break: %s\n", inFile <= 50 ? "yes" : "no");
    std::fprintf(stderr, "the jingle plays without a break: %s\n", inRecording <= 50 ? "yes" : "no");
    std::fflush(stderr);
    std::_Exit(0);
}

// The whole demo in real time, its waits sleeping the window thread for real,
// while the jingle is recorded from the server.
[[noreturn]] void playTheDemoInRealTime(const QString& pulseaudio, const QString& parec, const QString& folder)
{
    JingleRecording recording(pulseaudio, parec, folder);
    Demoform::instance().Show(); // real clock: the demo's pauses really sleep
    // The demo outlasts the jingle; half a second more of the recording holds its end.
    waitRecorded([&] { return recording.recorded(); }, recording.recorded() + BytesPerSecond / 2);
    judgeBreaks(recording.stop());
}

// A busy computer can keep every thread of the program from running for a
// while (waiting for the processor, or for its own code to be read back
// from disk after the memory ran short): the jingle is played by a process
// that is stopped outright for a second, early in the tune.
[[noreturn]] void playWhileTheProgramIsStopped(const QString& pulseaudio, const QString& parec, const QString& folder)
{
    JingleRecording recording(pulseaudio, parec, folder);
    const pid_t player = fork();
    if (player == 0) {
        sndPlaySound(QStringLiteral("TODEMO.WAV"), SND_ASYNC);
        for (;;)
            pause();
    }
    if (player < 0)
        fail("cannot fork");
    const qint64 before = recording.recorded();
    waitRecorded([&] { return recording.recorded(); }, before + BytesPerSecond / 2);
    kill(player, SIGSTOP);
    waitRecorded([&] { return recording.recorded(); }, before + 3 * BytesPerSecond / 2);
    kill(player, SIGCONT);
    waitRecorded([&] { return recording.recorded(); }, before + 5 * BytesPerSecond);
    kill(player, SIGKILL);
    waitpid(player, nullptr, 0);
    judgeBreaks(recording.stop());
}

class RealServer {
public:
    // Empty when the test can run; otherwise why it is skipped.
    static std::string unavailable(QString& pulseaudio, QString& parec)
    {
        pulseaudio = QStandardPaths::findExecutable("pulseaudio");
        parec = QStandardPaths::findExecutable("parec");
        if (pulseaudio.isEmpty() || parec.isEmpty())
            return "needs pulseaudio and parec (Debian packages pulseaudio, pulseaudio-utils); "
                   "tests/demo/run-real-sound-test.sh runs this test where they are installed";
        PulseServer probe;
        if (const QString failure = probe.start(pulseaudio); !failure.isEmpty())
            return "PulseAudio cannot run here (" + failure.toStdString()
                + "); tests/demo/run-real-sound-test.sh runs this test on a machine where it can";
        return {};
    }
};

// Skipped where no PulseAudio server of the test's own can run.
class DemoRealSoundTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        if (const std::string why = RealServer::unavailable(pulseaudio, parec); !why.empty())
            GTEST_SKIP() << why;
    }

    QString pulseaudio, parec;
};

TEST_F(DemoRealSoundTest, TheJingleKeepsPlayingWhileTheWindowThreadSleeps)
{
    EXPECT_EXIT(playTheDemoInRealTime(pulseaudio, parec, folders.dataPath()), ::testing::ExitedWithCode(0),
        "the file has no break: yes\nthe jingle plays without a break: yes");
}

TEST_F(DemoRealSoundTest, TheJingleKeepsPlayingWhileTheProgramCannotRun)
{
    EXPECT_EXIT(playWhileTheProgramIsStopped(pulseaudio, parec, folders.dataPath()), ::testing::ExitedWithCode(0),
        "the file has no break: yes\nthe jingle plays without a break: yes");
}

TEST_F(DemoRealSoundTest, TheJingleIsHeardAndAShiftKeyCutsItOff)
{
    EXPECT_EXIT(playTheDemoOnARealServer(pulseaudio, parec, folders.dataPath()), ::testing::ExitedWithCode(0),
        "demo ended at " + std::to_string(expected::DemoEndMs)
            + " ms, NoPlayMode -1\njingle heard: yes, silent after the key: yes");
}

} // namespace
