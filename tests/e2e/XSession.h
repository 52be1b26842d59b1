#pragma once
// A private X server with a window manager, the real program running on it,
// and the desktop tools that click, type, close windows and take screenshots
// there. The end-to-end tests see the program only through this: windows as
// the window manager lists them, and pixels.
// Everything a session starts is stopped when it ends, and dies with the test
// process if that is killed.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fuwapomu::screens {
class XScreen;
}

namespace fuwapomu::e2e {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A top-level window of the program as the window manager manages it.
struct ManagedWindow {
    QString id; // "0x00400010"
    QString title;
    QRect client; // absolute screen position and size of the client area
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
};

class XSession {
public:
    struct Options {
        QSize screen{1024, 768};
        // QT_SCALE_FACTOR for the program; 1 leaves it unset.
        int scaleFactor = 1;
        // Changes to the program's environment (the X server's and the
        // window manager's stay as they are).
        std::function<void(QProcessEnvironment&)> programEnvironment = {};
    };

    explicit XSession(Options options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The window manager the sessions run: FUWAPOMU_WINDOW_MANAGER, or openbox.
    static QString windowManager();

    int scaleFactor() const { return m_options.scaleFactor; }
    QSize screenSize() const { return m_options.screen; }

    void startProgram();
    void setProgramEnvironment(std::function<void(QProcessEnvironment&)> change)
    {
        m_options.programEnvironment = std::move(change);
    }
    qint64 programPid() const;
    // A folder of the session's own: the program's working folder.
    QString folder() const { return m_dir.path(); }
    bool programRunning();
    // The X display (":N") and the program's process, for tools that read the screen themselves.
    QString display() const { return m_display; }
    qint64 programId() const { return m_program ? m_program->processId() : 0; }
    // The program's exit code once it has ended by itself with exit(), or
    // nothing if it is still running after timeoutMs or was killed by a signal.
    // Returns as soon as it ends: the deadline only stops a test that would hang.
    std::optional<int> waitForExit(int timeoutMs = 30000);
    // What the program wrote to stdout and stderr so far.
    QString programOutput() const;
    // Processes that the program started and that still run, as "pid command"
    // (killed when the session ends).
    QStringList processesLeftBehind() const;
    // The environment variable that marks the program and what it starts.
    static constexpr const char* ProgramMark = "FUWAPOMU_E2E_SESSION";

    ToolResult tool(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
    // Like tool(), but a non-zero exit code is an error.
    QByteArray checkedTool(const QString& program, const QStringList& arguments);

    // Read straight from the X server, in a few milliseconds even on a busy
    // computer, so that a short animation step is not missed.
    QImage screenshot();
    // The program's windows that the window manager lists now.
    std::vector<ManagedWindow> windows();
    std::optional<ManagedWindow> window(const QString& title);
    // Waits until the window manager lists a window of this title, and returns it.
    ManagedWindow awaitWindow(const QString& title, const QString& what);

    // Real input, as the X server's input devices would give it.
    void click(QPoint screenPosition);
    void moveMouse(QPoint screenPosition);
    void type(const QString& text);
    void key(const QString& keys);
    // The window manager's close request, as its close box sends it.
    void requestClose(const ManagedWindow& window);
    // Alt+F4 as a person presses it: Alt held down, then F4 (some window
    // managers ignore both keys pressed in one instant).
    void pressAltF4();

    // Keeps a screenshot of a state the test has checked, under
    // <shots>/<test name>/, so that a failing run can be looked at.
    QString keep(const QImage& shot, const QString& state);

    // Polls until condition() holds; throws with what it waited for, keeping the
    // last screenshot, when timeoutMs runs out. The deadline is generous: on a
    // busy computer the program and the X server may be kept waiting long.
    void waitUntil(const QString& what, const std::function<bool()>& condition, int timeoutMs = 60000);

    // The environment of the tools started on the session's display.
    QProcessEnvironment childEnvironment() const;

private:
    void startServer();
    void startWindowManager();
    QString logOf(const QString& name) const;

    Options m_options;
    QTemporaryDir m_dir;
    QString m_display;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_sessionBus;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_shortcutDaemon;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<screens::XScreen> m_screen;
    QString m_shotDir;
    int m_shotCount = 0;
    QImage m_lastShot;
};

} // namespace fuwapomu::e2e
