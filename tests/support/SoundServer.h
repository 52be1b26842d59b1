#pragma once
// A PulseAudio server of the test's own with a null sink, in folders of its
// own so that it meets no other server on the machine; a child of the test,
// stopped with it. It can be stopped (SIGSTOP) so that it takes connections
// and never answers. It logs each stream it is sent.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace fuwapomu::test {

class SoundServer {
public:
    // Starts the server and waits for its socket; see listening().
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // False when pulseaudio is missing or could not start here.
    bool listening() const;
    void stopAnswering();
    // The server's address as PULSE_SERVER names it.
    QString address() const;
    // What the server has logged so far (each stream it made, with its sample format and channel map).
    QString log();
    // Waits up to timeoutMs for text to appear in the log.
    bool waitForLog(const QString& text, int timeoutMs);

private:
    QString socket() const;

    QTemporaryDir m_runtime, m_home;
    QProcess m_server;
    QString m_log;
};

} // namespace fuwapomu::test
