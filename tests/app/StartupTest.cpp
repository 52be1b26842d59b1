// The Qt platform the program asks for before it starts, by the desktop it
// finds: through XWayland first on Wayland, and never against the user's own
// choice. tests/app/wayland_smoke_test.py runs the program on both paths.
// The session bus: used where there is one, never launched where there is none.

#include "app/Startup.h"
#include "support/Environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using fuwapomu::test::EnvironmentVariable;

namespace {

struct Case {
    const char* what;
    std::optional<QByteArray> qpaPlatform, waylandDisplay, display;
    const char* asked;
};

const Case Cases[] = {
    {"X11 desktop: Qt's own choice", std::nullopt, std::nullopt, ":0", ""},
    {"Wayland desktop with XWayland", std::nullopt, "wayland-0", ":0", "xcb;wayland"},
    {"Wayland desktop without XWayland: Qt tries X, then Wayland", std::nullopt, "wayland-0", std::nullopt,
        "xcb;wayland"},
    {"the user asked for Wayland", "wayland", "wayland-0", ":0", ""},
    {"the user asked for X", "xcb", "wayland-0", ":0", ""},
};

TEST(PlatformChoice, ByDesktopAndTheUsersOwnChoice)
{
    for (const Case& c : Cases) {
        EnvironmentVariable platform("QT_QPA_PLATFORM", c.qpaPlatform);
        EnvironmentVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
        EnvironmentVariable x11("DISPLAY", c.display);
        EXPECT_STREQ(fuwapomu::platformChoice(), c.asked) << c.what;
    }
}

// A runtime folder holding a listening socket named "bus", as a desktop
// session's bus daemon makes it, or a plain file of that name.
class RuntimeFolder {
public:
    enum Bus { None, Socket, PlainFile };
    explicit RuntimeFolder(Bus bus)
    {
        const QByteArray path = QFile::encodeName(m_dir.filePath("bus"));
        if (bus == PlainFile) {
            QFile file(m_dir.filePath("bus"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        } else if (bus == Socket) {
            m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address { };
            address.sun_family = AF_UNIX;
            EXPECT_LT(size_t(path.size()), sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            EXPECT_EQ(listen(m_socket, 1), 0);
        }
    }
    ~RuntimeFolder()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    QByteArray path() const { return QFile::encodeName(m_dir.path()); }

private:
    QTemporaryDir m_dir;
    int m_socket = -1;
};

// What dbus-launch notes in the home of a user for a bus it started for a display.
enum class Noted { Nothing, RunningBus, EndedBus };

// A home with dbus-launch's note of a bus for display :7, its daemon this
// process (running) or one that has ended.
class Home {
public:
    explicit Home(Noted noted)
    {
        QByteArray machine;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
            if (QFile file(QString::fromLatin1(path)); machine.isEmpty() && file.open(QIODevice::ReadOnly))
                machine = file.readLine().trimmed();
        if (noted == Noted::Nothing || machine.isEmpty())
            return;
        const QString folder = m_dir.filePath(".dbus/session-bus");
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile note(folder + "/" + QString::fromLatin1(machine) + "-7");
        EXPECT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# a note\nDBUS_SESSION_BUS_ADDRESS='unix:path=/tmp/dbus-noted,guid=1234'\nDBUS_SESSION_BUS_PID="
            + QByteArray::number(noted == Noted::RunningBus ? qint64(getpid()) : qint64(0x7ffffffe)) + "\n");
    }
    QByteArray path() const { return QFile::encodeName(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

struct BusCase {
    const char* what;
    std::optional<QByteArray> address;
    RuntimeFolder::Bus runtimeBus;
    bool runtimeSet;
    std::optional<QByteArray> addressAfter;
    Noted noted = Noted::Nothing;
};

const BusCase BusCases[] = {
    {"a desktop session names its bus", "unix:path=/run/user/1000/bus", RuntimeFolder::None, true,
        "unix:path=/run/user/1000/bus"},
    {"the session's bus listens in the runtime folder", std::nullopt, RuntimeFolder::Socket, true, std::nullopt},
    {"xvfb-run, ssh -X or a bare startx: no bus anywhere", std::nullopt, RuntimeFolder::None, true, "disabled:"},
    {"an empty address counts as none", "", RuntimeFolder::None, true, "disabled:"},
    {"a plain file is no bus", std::nullopt, RuntimeFolder::PlainFile, true, "disabled:"},
    {"no runtime folder at all", std::nullopt, RuntimeFolder::None, false, "disabled:"},
    {"a bus dbus-launch started for the display earlier", std::nullopt, RuntimeFolder::None, true,
        "unix:path=/tmp/dbus-noted,guid=1234", Noted::RunningBus},
    {"the bus dbus-launch started has ended", std::nullopt, RuntimeFolder::None, true, "disabled:", Noted::EndedBus},
};

TEST(SessionBus, UsedWhereThereIsOneNeverLaunchedWhereThereIsNone)
{
    for (const BusCase& c : BusCases) {
        const RuntimeFolder runtime(c.runtimeBus);
        const Home home(c.noted);
        EnvironmentVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        EnvironmentVariable folder("XDG_RUNTIME_DIR", c.runtimeSet ? std::optional(runtime.path()) : std::nullopt);
        EnvironmentVariable homeFolder("HOME", home.path());
        EnvironmentVariable display("DISPLAY", ":7.0");
        fuwapomu::switchOffALaunchedSessionBus();
        EXPECT_EQ(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                                                                       : std::nullopt,
            c.addressAfter)
            << c.what;
    }
}

} // namespace
