/*
 * Starts a private pulseaudio process with its own runtime and home folders, then polls until its
 * Unix socket appears. Its merged output is collected into m_log by log() and searched by
 * waitForLog(). stopAnswering() pauses the process with SIGSTOP, and the destructor resumes it
 * before ending it.
 */
#include "support/SoundServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>

namespace fuwapomu::test {

SoundServer::SoundServer()
{
    // Only the owner may use the runtime folder, making it a private runtime folder for the
    // server.
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited PULSE_SERVER is removed so the child is not pointed at another server.
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // The server runs in the foreground with verbose logs on stderr, which is merged into stdout.
    // It never exits when idle, accepts anonymous clients on its Unix socket, and has one null
    // sink named testsink.
    m_server.start(QStringLiteral("pulseaudio"),
        {"--daemonize=no", "-n", "-v", "--exit-idle-time=-1", "--log-target=stderr",
            "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-null-sink sink_name=testsink"});
    // A server that did not start leaves listening() false.
    if (!m_server.waitForStarted(10000))
        return;
    QElapsedTimer clock;
    clock.start();
    // The socket file shows the server is ready. Each wait reads output for at most 100 ms, and
    // the whole wait is capped at 15 seconds or until the process dies.
    while (!QFileInfo::exists(socket()) && m_server.state() == QProcess::Running && !clock.hasExpired(15000))
        m_server.waitForReadyRead(100);
}

SoundServer::~SoundServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGCONT);
    m_server.terminate();
    // After 5 seconds without an exit the server is killed outright.
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(5000);
}

bool SoundServer::listening() const
{
    return m_server.state() == QProcess::Running && QFileInfo::exists(socket());
}

// The socket stays in place, so clients still connect, but the stopped process never replies.
void SoundServer::stopAnswering() { ::kill(pid_t(m_server.processId()), SIGSTOP); }

QString SoundServer::address() const { return QStringLiteral("unix:") + socket(); }

QString SoundServer::log()
{
    // readAll() consumes the output, so m_log keeps everything read so far across calls.
    m_log += QString::fromLocal8Bit(m_server.readAll());
    return m_log;
}

bool SoundServer::waitForLog(const QString& text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!log().contains(text)) {
        if (clock.hasExpired(timeoutMs))
            return false;
        // Waits at most 100 ms for more output before checking the log and the timeout again.
        m_server.waitForReadyRead(100);
    }
    return true;
}

// The server makes its socket under XDG_RUNTIME_DIR, which the constructor set to m_runtime.
QString SoundServer::socket() const { return m_runtime.filePath(QStringLiteral("pulse/native")); }

} // namespace fuwapomu::test
