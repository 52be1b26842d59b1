/*
 * Starts a private Xvfb server, a window manager (with a session bus and, for kwin_x11, a shortcut
 * daemon when the machine has one) and later the program under test, each as a QProcess owned by
 * the session, and drives them through desktop command-line tools such as wmctrl, xdotool,
 * xwininfo and xprop. The constructor keeps a fixed order: the temporary folder and its files, the
 * screenshot folder, the X server (whose display number everything after it needs), the screen
 * reader, then the window manager. startProgram is left to the test. Each child is marked by
 * dieWithTest, and every child except the server gets an environment built from childEnvironment.
 * Failures are thrown as std::runtime_error through fail, and the destructor stops the children,
 * the program first.
 */
#include "XSession.h"

#include "ScreenSampler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/prctl.h>

namespace fuwapomu::e2e {

namespace {

// A test killed by its timeout must not leave an X server or the program behind.
void dieWithTest(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so it only takes effect if set before
    // start(); PR_SET_PDEATHSIG then has the kernel send SIGKILL to the child when the thread that
    // started it ends.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// SIGTERM first with up to 3 s to exit, then SIGKILL and another 3 s; a null or finished process
// is skipped, so the destructor can pass children that were never started.
void stop(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

// A failed setup step surfaces as an exception carrying the message, often with a log appended to
// it.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Reads the integer after "label:", e.g. "Width: 640" gives 640 for label "Width"; the label is
// escaped so it is matched as literal text, and a label that is not there throws with the whole
// text.
int field(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        fail(QStringLiteral("no \"%1\" in:\n%2").arg(label, text));
    return match.captured(1).toInt();
}

// Gives "Suite/Name" of the running gtest test, or "no-test" when a session is made outside any
// test.
QString currentTestPath()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return QStringLiteral("no-test");
    return QString::fromUtf8(info->test_suite_name()) + QLatin1Char('/') + QString::fromUtf8(info->name());
}

} // namespace

XSession::XSession(Options options) : m_options(options)
{
    // QTemporaryDir may fail to create its folder, and every file and child below lives in it.
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary directory"));
    // The program's own runtime directory, which Qt wants private to its user.
    QDir(m_dir.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No sound server, and none started on the program's behalf.
    QFile pulseConfig(m_dir.filePath(QStringLiteral("pulse-client.conf")));
    if (!pulseConfig.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(pulseConfig.fileName()));
    // With PULSE_SERVER (set in childEnvironment) pointing at a socket path in the session folder
    // that this code never creates, autospawn = no keeps the sound client library from launching a
    // server of its own.
    pulseConfig.write("autospawn = no\n");
    pulseConfig.close();

    // One folder per test under the build's FUWAPOMU_E2E_SHOTS, with the window manager appended
    // unless it is openbox, e.g.
    // ".../TimelinesOnX/DemoGreetingAndFirstTalkShowEveryStepInOrderNoneEarly-xfwm4", so runs
    // under different window managers keep separate shots.
    m_shotDir = QStringLiteral(FUWAPOMU_E2E_SHOTS) + QLatin1Char('/') + currentTestPath();
    if (windowManager() != QLatin1String("openbox"))
        m_shotDir += QLatin1Char('-') + windowManager();
    // Emptied first, so the numbered shots of a rerun are not mixed with those of the previous
    // run.
    QDir(m_shotDir).removeRecursively();
    QDir().mkpath(m_shotDir);

    // The server must come first: it alone yields m_display, which XScreen and the window
    // manager's environment both use.
    startServer();
    m_screen = std::make_unique<screens::XScreen>(m_display.toStdString());
    startWindowManager();
}

XSession::~XSession()
{
    m_screen.reset(); // before its server goes
    // The program goes while its display still exists; then whatever it started and still carries
    // the session mark is killed outright, before the window manager, bus and server are stopped.
    stop(m_program.get());
    for (const QString& process : processesLeftBehind())
        ::kill(pid_t(process.section(QLatin1Char(' '), 0, 0).toLongLong()), SIGKILL);
    stop(m_windowManager.get());
    stop(m_shortcutDaemon.get());
    stop(m_sessionBus.get());
    stop(m_server.get());
}

QProcessEnvironment XSession::childEnvironment() const
{
    // The test's own environment, stripped of what could send a child to another display or bus or
    // rescale the program: Wayland, Qt scaling and DPI settings, the session manager and the
    // user's D-Bus address.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "SESSION_MANAGER",
             "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The XDG folders point into the session folder, so children keep their runtime files,
    // settings and cache there.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), m_dir.filePath(QStringLiteral("pulse-client.conf")));
    env.insert(
        QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-sound-server")));
    return env;
}

// Empty when the log does not exist or cannot be read, so a failure message can always append it.
QString XSession::logOf(const QString& name) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void XSession::startServer()
{
    m_server = std::make_unique<QProcess>();
    dieWithTest(*m_server);
    m_server->setStandardErrorFile(m_dir.filePath(QStringLiteral("xvfb.log")));
    // E.g. the default 1024x768 screen gives "1024x768x24", a 24-bit depth.
    const QString screen = QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height());
    // -displayfd 1: the server picks a free display and writes its number to
    // stdout. -wr: a white root, on which any frame around a window would show.
    m_server->start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-wr"), QStringLiteral("-noreset")});
    if (!m_server->waitForStarted(10000))
        fail(QStringLiteral("Xvfb does not start: %1").arg(m_server->errorString()));
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // Reads stdout in slices of up to 200 ms until a whole line has arrived; gives up with the
    // server's log after 15 s or when Xvfb has ended.
    while (!number.contains('\n')) {
        if (clock.hasExpired(15000) || m_server->state() == QProcess::NotRunning)
            fail(QStringLiteral("Xvfb gave no display number:\n") + logOf(QStringLiteral("xvfb.log")));
        m_server->waitForReadyRead(200);
        number += m_server->readAllStandardOutput();
    }
    // E.g. "99\n" becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

QString XSession::windowManager()
{
    // Read on each call, so the default is openbox whenever the variable is unset.
    return qEnvironmentVariable("FUWAPOMU_WINDOW_MANAGER", QStringLiteral("openbox"));
}

void XSession::startWindowManager()
{
    // The desktops children meet: openbox (the default), xfwm4 (Xfce),
    // mutter (GNOME on X11) and kwin_x11 (KDE Plasma), named by the
    // environment. All but openbox want a session bus: one of their own, and
    // a home of their own for the settings they write.
    const QString name = windowManager();
    QProcessEnvironment env = childEnvironment();
    QStringList command;
    if (name == QLatin1String("openbox"))
        command = {QStringLiteral("openbox"), QStringLiteral("--sm-disable")};
    else if (name == QLatin1String("xfwm4"))
        command = {QStringLiteral("xfwm4"), QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")};
    else if (name == QLatin1String("mutter"))
        command = {QStringLiteral("mutter"), QStringLiteral("--x11"), QStringLiteral("--sm-disable")};
    else if (name == QLatin1String("kwin_x11"))
        command = {QStringLiteral("kwin_x11")};
    else
        fail(QStringLiteral("unknown window manager %1").arg(name));
    // Every window manager other than openbox gets a home folder inside the session folder, the
    // xcb platform for Qt and NO_AT_BRIDGE=1, which keeps the GTK accessibility bridge from
    // looking for its own bus.
    if (name != QLatin1String("openbox")) {
        QDir(m_dir.path()).mkdir(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        const QString bus = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
        m_sessionBus = std::make_unique<QProcess>();
        dieWithTest(*m_sessionBus);
        m_sessionBus->setProcessEnvironment(env);
        m_sessionBus->setStandardErrorFile(m_dir.filePath(QStringLiteral("dbus.log")));
        m_sessionBus->start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + bus});
        if (!m_sessionBus->waitForStarted(10000))
            fail(QStringLiteral("dbus-daemon does not start: %1").arg(m_sessionBus->errorString()));
        // waitForStarted only shows that the process exists; the socket file appearing shows the
        // daemon listens, and only then is its address given to the children.
        waitUntil(QStringLiteral("the session bus listens"),
            [this] { return QFile::exists(m_dir.filePath(QStringLiteral("bus"))); });
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    }
    // Plasma 6 sessions start the daemon of global shortcuts (Alt+F4 among
    // them) from its autostart entry; Plasma 5's is started by the bus on demand.
    QFile autostart(QStringLiteral("/etc/xdg/autostart/kglobalacceld.desktop"));
    // Only for kwin_x11, and only when that autostart entry exists on this machine; otherwise no
    // shortcut daemon is started.
    if (name == QLatin1String("kwin_x11") && autostart.open(QIODevice::ReadOnly)) {
        QString exec;
        // Should several "Exec=" entries appear, the last one wins.
        for (const QByteArray& line : autostart.readAll().split('\n'))
            if (line.startsWith("Exec="))
                exec = QString::fromUtf8(line.mid(5)).trimmed();
        if (exec.isEmpty())
            fail(QStringLiteral("%1 names no program").arg(autostart.fileName()));
        m_shortcutDaemon = std::make_unique<QProcess>();
        dieWithTest(*m_shortcutDaemon);
        m_shortcutDaemon->setProcessEnvironment(env);
        m_shortcutDaemon->setStandardOutputFile(m_dir.filePath(QStringLiteral("shortcuts.log")));
        // stdout truncates the log and stderr appends to it, so both streams land in one file; the
        // window manager and the program use the same pattern.
        m_shortcutDaemon->setStandardErrorFile(m_dir.filePath(QStringLiteral("shortcuts.log")), QIODevice::Append);
        m_shortcutDaemon->start(exec, {});
        if (!m_shortcutDaemon->waitForStarted(10000))
            fail(QStringLiteral("%1 does not start: %2").arg(exec, m_shortcutDaemon->errorString()));
    }
    m_windowManager = std::make_unique<QProcess>();
    dieWithTest(*m_windowManager);
    m_windowManager->setProcessEnvironment(env);
    m_windowManager->setStandardOutputFile(m_dir.filePath(QStringLiteral("wm.log")));
    m_windowManager->setStandardErrorFile(m_dir.filePath(QStringLiteral("wm.log")), QIODevice::Append);
    // The first word is the program, the rest its arguments, e.g. "mutter" with "--x11" and
    // "--sm-disable".
    m_windowManager->start(command.first(), command.mid(1));
    if (!m_windowManager->waitForStarted(10000))
        fail(QStringLiteral("%1 does not start: %2").arg(name, m_windowManager->errorString()));
    // wmctrl names the window manager once it has announced itself on the screen.
    waitUntil(QStringLiteral("%1 manages the screen").arg(name),
        [this] { return tool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).exitCode == 0; }, 60000);
    // Out of the way of every window, so that no tooltip or hover shows.
    moveMouse(QPoint(0, 0));
}

void XSession::startProgram()
{
    m_program = std::make_unique<QProcess>();
    dieWithTest(*m_program);
    QProcessEnvironment env = childEnvironment();
    // childEnvironment has removed any inherited QT_SCALE_FACTOR, so with a factor of 1 the
    // program runs unscaled; a factor of 2 sets "2".
    if (m_options.scaleFactor != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(m_options.scaleFactor));
    // The test's changes come after the defaults, so they can override them, but before the mark,
    // so the mark is always set.
    if (m_options.programEnvironment)
        m_options.programEnvironment(env);
    // Inherited by whatever the program starts, so that it can be found.
    env.insert(QString::fromLatin1(ProgramMark), m_dir.path());
    m_program->setProcessEnvironment(env);
    // Started from a folder of its own, as from a desktop launcher.
    m_program->setWorkingDirectory(m_dir.path());
    m_program->setStandardOutputFile(m_dir.filePath(QStringLiteral("program.log")));
    m_program->setStandardErrorFile(m_dir.filePath(QStringLiteral("program.log")), QIODevice::Append);
    // The build's program, or another one (the installed package's) named by the environment.
    m_program->start(qEnvironmentVariable("FUWAPOMU_BINARY", QStringLiteral(FUWAPOMU_BINARY)), {});
    // Must succeed before programId gives a real process id.
    if (!m_program->waitForStarted(10000))
        fail(QStringLiteral("the program does not start: %1").arg(m_program->errorString()));
}

QStringList XSession::processesLeftBehind() const
{
    // Scans every numeric /proc entry except the program itself; environ holds NUL-separated
    // "NAME=value" strings, and a process matches only if one of them is exactly the mark with
    // this session's folder, so processes of another session are not counted. Processes whose
    // environ cannot be read are skipped.
    const QByteArray mark = QByteArray(ProgramMark) + '=' + QFile::encodeName(m_dir.path());
    QStringList found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess || pid == programId())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(mark))
            continue;
        QFile command(QStringLiteral("/proc/%1/comm").arg(pid));
        // comm gives the short command name; it is empty if the process ended between the two
        // reads.
        found << QString::number(pid) + QLatin1Char(' ')
                + (command.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(command.readAll().trimmed()) : QString());
    }
    return found;
}

qint64 XSession::programPid() const { return m_program ? m_program->processId() : 0; }

bool XSession::programRunning()
{
    if (!m_program)
        return false;
    // A zero timeout lets QProcess pick up an exit that no event loop has processed yet, so that
    // state() reflects it.
    m_program->waitForFinished(0);
    return m_program->state() != QProcess::NotRunning;
}

std::optional<int> XSession::waitForExit(int timeoutMs)
{
    // Must be called after startProgram, as m_program is used directly; returns at once when the
    // program has already ended.
    if (m_program->state() != QProcess::NotRunning && !m_program->waitForFinished(timeoutMs))
        return std::nullopt;
    if (m_program->exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_program->exitCode();
}

QString XSession::programOutput() const { return logOf(QStringLiteral("program.log")); }

// Runs a tool on the session's display to its end; timeoutMs applies separately to starting and to
// finishing, a hung tool is killed and reported with its command line, and a tool killed by a
// signal reports exit code -1.
ToolResult XSession::tool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    dieWithTest(process);
    process.setProcessEnvironment(childEnvironment());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        fail(QStringLiteral("%1 does not start: %2").arg(program, process.errorString()));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        fail(QStringLiteral("%1 %2 did not finish within %3 ms")
                 .arg(program, arguments.join(QLatin1Char(' ')))
                 .arg(timeoutMs));
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError()};
}

QByteArray XSession::checkedTool(const QString& program, const QStringList& arguments)
{
    // Used where any failure of the tool should end the test, with its stderr in the message.
    const ToolResult result = tool(program, arguments);
    if (result.exitCode != 0)
        fail(QStringLiteral("%1 %2 failed (%3): %4")
                 .arg(program, arguments.join(QLatin1Char(' ')))
                 .arg(result.exitCode)
                 .arg(QString::fromUtf8(result.err)));
    return result.out;
}

QImage XSession::screenshot()
{
    const QImage shot = m_screen->grabScreen();
    if (shot.isNull())
        fail(QStringLiteral("the X server gave no picture of the screen"));
    // Kept so that waitUntil can save the last picture when it times out.
    m_lastShot = shot;
    return m_lastShot;
}

std::vector<ManagedWindow> XSession::windows()
{
    std::vector<ManagedWindow> found;
    // Empty before startProgram: windows are matched only by the program's pid.
    if (!m_program)
        return found;
    const QString pid = QString::number(m_program->processId());
    // wmctrl -l -p: "<id> <desktop> <pid> <host> <title>", one managed window a line.
    static const QRegularExpression line(QStringLiteral("^(0x[0-9a-fA-F]+)\\s+-?\\d+\\s+(\\d+)\\s+\\S+\\s(.*)$"));
    // wmctrl fails when a listed window goes before it has read the window's title.
    ToolResult listing;
    // Up to five tries in immediate succession; the last result is judged below.
    for (int attempt = 0; attempt < 5; ++attempt) {
        listing = tool(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")});
        if (listing.exitCode == 0)
            break;
    }
    // xfwm4 publishes its list only once it manages a window.
    if (listing.exitCode != 0 && listing.err.contains("Cannot get client list"))
        return found;
    if (listing.exitCode != 0)
        fail(QStringLiteral("wmctrl -l -p failed: ") + QString::fromUtf8(listing.err));
    const QString list = QString::fromUtf8(listing.out);
    for (const QString& text : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        // Lines of other processes or that do not parse are skipped; e.g. "0x00400010  0 4321 host
        // Drill" gives id "0x00400010", pid "4321" and title "Drill", the pid compared as text.
        if (!match.hasMatch() || match.captured(2) != pid)
            continue;
        ManagedWindow w;
        w.id = match.captured(1);
        w.title = match.captured(3);
        // A window may go between the listing and this question: then it is gone.
        const ToolResult info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), w.id});
        const ToolResult extents
            = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), w.id, QStringLiteral("_NET_FRAME_EXTENTS")});
        if (info.exitCode != 0 || extents.exitCode != 0)
            continue;
        const QString geometry = QString::fromUtf8(info.out);
        // Only mapped and visible windows count; unmapped or unviewable ones are left out.
        if (!geometry.contains(QStringLiteral("IsViewable")))
            continue;
        w.client = QRect(field(geometry, QStringLiteral("Absolute upper-left X")),
            field(geometry, QStringLiteral("Absolute upper-left Y")), field(geometry, QStringLiteral("Width")),
            field(geometry, QStringLiteral("Height")));
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        static const QRegularExpression numbers(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
        const QRegularExpressionMatch frame = numbers.match(QString::fromUtf8(extents.out));
        // When the property gives no four numbers, the frame sizes stay 0.
        if (frame.hasMatch()) {
            w.frameLeft = frame.captured(1).toInt();
            w.frameRight = frame.captured(2).toInt();
            w.frameTop = frame.captured(3).toInt();
            w.frameBottom = frame.captured(4).toInt();
        }
        found.push_back(w);
    }
    return found;
}

std::optional<ManagedWindow> XSession::window(const QString& title)
{
    // Lists the windows afresh on each call and returns the first whose title matches exactly.
    for (const ManagedWindow& w : windows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

ManagedWindow XSession::awaitWindow(const QString& title, const QString& what)
{
    std::optional<ManagedWindow> found;
    // Polls every 30 ms for up to 60 s; found is captured by reference, so the lookup that ended
    // the wait is the one returned.
    waitUntil(what + QStringLiteral(" is on the screen"), [&] {
        found = window(title);
        return found.has_value();
    });
    return *found;
}

void XSession::moveMouse(QPoint p)
{
    // xdotool's --sync waits for the pointer to arrive, and for ever when it is there already.
    const QString at = QString::fromUtf8(checkedTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}));
    // The trailing space keeps x:10 from matching x:100; e.g. for (0, 0), "x:0 y:0 screen:0
    // window:…" matches and nothing is sent.
    if (at.startsWith(QStringLiteral("x:%1 y:%2 ").arg(p.x()).arg(p.y())))
        return;
    checkedTool(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())});
}

void XSession::click(QPoint p)
{
    // The pointer is moved and waited for first, so button 1 is pressed at p.
    moveMouse(p);
    checkedTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

void XSession::type(const QString& text)
{
    // The 40 ms pause between keys gives the program time to see each one.
    checkedTool(
        QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void XSession::key(const QString& keys)
{
    // Space-separated names become separate keystrokes, e.g. "ctrl+a Return" presses ctrl+a, then
    // Return.
    checkedTool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' ')));
}

void XSession::requestClose(const ManagedWindow& window)
{
    // With -i, wmctrl takes the id as a window id rather than a title.
    checkedTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window.id});
}

void XSession::pressAltF4()
{
    // All in one xdotool run, so Alt is released even after F4.
    checkedTool(QStringLiteral("xdotool"),
        {QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("key"), QStringLiteral("F4"),
            QStringLiteral("keyup"), QStringLiteral("alt")});
}

QString XSession::keep(const QImage& shot, const QString& state)
{
    // Numbered in the order the test keeps them, two digits, e.g. the third shot of state
    // "timeout" is "03-timeout.png".
    const QString path
        = QStringLiteral("%1/%2-%3.png").arg(m_shotDir).arg(++m_shotCount, 2, 10, QLatin1Char('0')).arg(state);
    shot.save(path);
    return path;
}

void XSession::waitUntil(const QString& what, const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any sleep, so one that holds already returns at once; its own
    // run time counts toward the deadline.
    while (!condition()) {
        if (clock.hasExpired(timeoutMs)) {
            // m_lastShot is set only by screenshot(), so a session that took none reports "none".
            const QString shot
                = m_lastShot.isNull() ? QStringLiteral("none") : keep(m_lastShot, QStringLiteral("timeout"));
            fail(QStringLiteral("timed out after %1 ms waiting until %2\nlast screenshot: %3\nprogram output:\n%4")
                     .arg(timeoutMs)
                     .arg(what, shot, programOutput()));
        }
        QThread::msleep(30);
    }
}

} // namespace fuwapomu::e2e
