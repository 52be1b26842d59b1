// The real program on a real X server with a window manager, as a child, a
// parent and a hostile tester meet it: windows placed by their frames, the
// demo that cannot be closed, long answers kept in sight, windows destroyed
// from outside, huge pastes, odd environments and what the program says
// about them on standard error.

#include "ProgramScreens.h"
#include "XSession.h"
#include "support/Cases.h"
#include "support/SoundServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace fuwapomu::e2e;
using fuwapomu::test::CaseName;
using fuwapomu::test::SoundServer;

namespace {

const QSize Screen{1280, 1024};

// The frame as the window manager drew it is as far from the left edge of the
// screen as from the right, and from the top as from the bottom.
void expectCentredByFrame(const ManagedWindow& w, const char* which)
{
    const QRect frame = w.client.adjusted(-w.frameLeft, -w.frameTop, w.frameRight, w.frameBottom);
    EXPECT_GT(w.frameTop, 0) << which << ": the window manager gives it a title bar";
    EXPECT_LE(std::abs(frame.left() - (Screen.width() - 1 - frame.right())), 1)
        << which << " frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE(std::abs(frame.top() - (Screen.height() - 1 - frame.bottom())), 1)
        << which << " frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

// Runs of neighbouring columns holding dark pixels, at least two columns
// wide: one per typed digit (the text cursor is one column).
int glyphRuns(const QImage& shot, const QRect& area)
{
    int runs = 0, width = 0;
    for (int x = area.left(); x <= area.right() + 1; ++x) {
        bool dark = false;
        for (int y = area.top(); x <= area.right() && y <= area.bottom() && !dark; ++y) {
            const QRgb c = shot.pixel(x, y);
            dark = qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
        }
        if (dark) {
            ++width;
        } else {
            runs += width >= 2 ? 1 : 0;
            width = 0;
        }
    }
    return runs;
}

ManagedWindow reachDrill(XSession& x, ProgramScreens& screens, int course)
{
    const ManagedWindow selection = screens.awaitSelection();
    x.click(OnScreen(selection, 1).centre(selection::Course(course - 1)));
    return screens.awaitDrill();
}

TEST(RealDesktop, DemoIgnoresCloseRequestsWindowsAreCentredByTheirFramesThreeDigitsStayInSight)
{
    XSession x({.screen = Screen});
    x.startProgram();
    const ManagedWindow demo = x.awaitWindow(DemoTitle(), QStringLiteral("the demo window"));
    QElapsedTimer onScreen;
    onScreen.start();
    x.waitUntil(QStringLiteral("the demo window is painted black"),
        [&] { return x.screenshot().pixel(demo.client.topRight() + QPoint(-2, 2)) == qRgb(0, 0, 0); });
    x.key(QStringLiteral("alt+F4"));
    x.requestClose(demo);
    // Had they closed it, it would go at once; it stays its whole run instead.
    x.waitUntil(QStringLiteral("the demo window has gone"), [&] { return !x.window(DemoTitle()); });
    EXPECT_GE(onScreen.elapsed(), 5000) << "the demo stays its six seconds through Alt+F4 and a close request";
    EXPECT_TRUE(x.programRunning());

    ProgramScreens screens(x);
    const ManagedWindow selection = screens.awaitSelection();
    expectCentredByFrame(selection, "selection");
    x.click(OnScreen(selection, 1).centre(selection::Course(2)));
    const ManagedWindow drillWindow = screens.awaitDrill();
    expectCentredByFrame(drillWindow, "drill");

    // Course 3 quotients reach 109: all three digits stay visible in the box.
    const OnScreen drill(drillWindow, 1);
    x.click(drill.centre(drill::Quotient()));
    x.type(QStringLiteral("109"));
    const QRect inside = drill.rect(drill::Quotient()).adjusted(3, 3, -3, -3);
    QImage shot;
    x.waitUntil(QStringLiteral("three digits in the quotient box"), [&] {
        shot = x.screenshot();
        return glyphRuns(shot, inside) == 3;
    });
    x.keep(shot, QStringLiteral("three-digits"));
    // The box's sunken border: dark grey above and left, white below and right.
    const QRect box = drill.rect(drill::Quotient());
    EXPECT_EQ(shot.pixel(box.left() + box.width() / 2, box.top()), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixel(box.left(), box.top() + box.height() / 2), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixel(box.left() + box.width() / 2, box.bottom()), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(shot.pixel(box.right(), box.top() + box.height() / 2), qRgb(0xFF, 0xFF, 0xFF));
}

TEST(RealDesktop, AWindowLargerThanTheScreenKeepsItsTitleBarOnTheScreen)
{
    XSession x({.screen = Screen, .scaleFactor = 3}); // the selection is 1614 x 1077 pixels
    x.startProgram();
    const ManagedWindow selection = x.awaitWindow(SelectionTitle(), QStringLiteral("the selection window"));
    EXPECT_GT(selection.client.width(), Screen.width());
    EXPECT_GE(selection.client.left() - selection.frameLeft, 0);
    EXPECT_GE(selection.client.top() - selection.frameTop, 0);
}

// A panel that comes along the screen's bottom edge (a taskbar switched on,
// a dock) where the selection window stands: the window moves into what is
// left of the screen, whole and in its middle.
class BottomPanel {
public:
    BottomPanel(const QString& display, QSize screen, int height)
    {
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
        if (!m_display)
            throw std::runtime_error("cannot open the X display for the panel");
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, screen.height() - height,
            unsigned(screen.width()), unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
            &attributes);
        const Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        const Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(m_display, m_window, type, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&dock), 1);
        // left, right, top, bottom, then the start and end of each along its edge
        const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screen.width() - 1};
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
        // Where it stands, as a panel says it: else the window manager places it.
        XSizeHints place{};
        place.flags = USPosition | USSize | PPosition | PSize;
        place.x = 0;
        place.y = screen.height() - height;
        place.width = screen.width();
        place.height = height;
        XSetWMNormalHints(m_display, m_window, &place);
        XMapWindow(m_display, m_window);
        XFlush(m_display);
    }
    ~BottomPanel() { XCloseDisplay(m_display); }
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;

private:
    Display* m_display = nullptr;
    Window m_window = 0;
};

TEST(RealDesktop, APanelComingUnderTheWindowMovesItIntoTheScreenLeft)
{
    XSession x({.screen = Screen});
    x.startProgram();
    ProgramScreens screens(x);
    const ManagedWindow before = screens.awaitSelection();
    const int frameHeight = before.frameTop + before.client.height() + before.frameBottom;
    // Taller than the space under the window, and less than half the screen
    // (window managers keep that much for windows).
    const int panel = (Screen.height() - frameHeight) / 2 + 100;
    ASSERT_LT(panel, Screen.height() / 2);
    ASSERT_GT(before.client.bottom() + before.frameBottom, Screen.height() - 1 - panel);
    const BottomPanel bottom(x.display(), Screen, panel);
    std::optional<ManagedWindow> after;
    x.waitUntil(QStringLiteral("the selection window is above the panel"), [&] {
        after = x.window(SelectionTitle());
        return after && after->client.bottom() + after->frameBottom < Screen.height() - panel;
    });
    const int top = after->client.top() - after->frameTop;
    const int bottomGap = Screen.height() - panel - 1 - (after->client.bottom() + after->frameBottom);
    EXPECT_GE(top, 0) << "the title bar stays on the screen";
    EXPECT_LE(std::abs(top - bottomGap), 1) << "in the middle of what is left: " << top << " above, " << bottomGap
                                            << " below";
    EXPECT_EQ(after->client.left(), before.client.left()) << "only moved up";
    EXPECT_TRUE(x.programRunning());
}

// Another program destroys a window outright (no close request): the program
// cannot go on without it and ends at once with a failure status.
class WindowDestroyedFromOutside : public ::testing::TestWithParam<const char*> { };

TEST_P(WindowDestroyedFromOutside, EndsTheProgram)
{
    const QString stage = QString::fromLatin1(GetParam());
    XSession x({});
    x.startProgram();
    ProgramScreens screens(x);
    std::optional<ManagedWindow> target;
    if (stage == "demo") {
        target = x.awaitWindow(DemoTitle(), QStringLiteral("the demo window"));
    } else if (stage == "selection") {
        target = screens.awaitSelection();
    } else {
        target = reachDrill(x, screens, 2);
    }
    x.checkedTool(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), target->id});
    const std::optional<int> status = x.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program ends by itself\n" << x.programOutput().toStdString();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(x.programOutput().count(QLatin1Char('\n')), 1) << x.programOutput().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hostile, WindowDestroyedFromOutside, ::testing::Values("demo", "selection", "drill"));

qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime + stime
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

TEST(Hostile, TenMegabytesPastedIntoAnAnswerBoxLeaveTheProgramIdleAndSmall)
{
    XSession x({});
    x.startProgram();
    ProgramScreens screens(x);
    const OnScreen drill(reachDrill(x, screens, 3), 1);

    const QString paste = QDir(x.folder()).filePath(QStringLiteral("digits.txt"));
    {
        QFile f(paste);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, '7');
        for (int i = 0; i < 10; ++i)
            f.write(block);
    }
    QProcess clipboard;
    clipboard.setProcessEnvironment(x.childEnvironment());
    clipboard.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-loops", "1", "-i", paste});
    ASSERT_TRUE(clipboard.waitForStarted(5000));
    // Asking what it offers is no paste, and answers once xclip owns the clipboard.
    x.waitUntil(QStringLiteral("xclip holds the digits"), [&] {
        return x.tool(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", "TARGETS"}).exitCode == 0;
    });
    x.click(drill.centre(drill::Quotient()));
    x.key(QStringLiteral("ctrl+v"));
    const QRect inside = drill.rect(drill::Quotient()).adjusted(3, 3, -3, -3);
    x.waitUntil(QStringLiteral("the pasted digits in the quotient box"),
        [&] { return glyphRuns(x.screenshot(), inside) > 3; });

    const qint64 pid = x.programPid();
    const qint64 before = cpuTicks(pid);
    QThread::msleep(10000);
    const qint64 used = cpuTicks(pid) - before;
    const qint64 rss = residentKb(pid);
    ASSERT_GE(before, 0);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // With the whole paste kept, the cursor's blinking re-laid it out and kept a core busy.
    EXPECT_LT(double(used) / ticksPerSecond / 10.0, 0.01) << used << " ticks in 10 s with the cursor in the box";
    EXPECT_LT(rss, 200 * 1024) << "resident " << rss << " kB";
    EXPECT_TRUE(x.programRunning());
}

// A start with another user's link planted where a runtime folder would be
// made, no XDG_RUNTIME_DIR and a new user's empty home: the program makes
// nothing, follows nothing, changes no permission.
TEST(Hostile, WithoutARuntimeFolderNothingIsCreatedOrChanged)
{
    QTemporaryDir tmp, target, home;
    ASSERT_TRUE(tmp.isValid() && target.isValid() && home.isValid());
    ASSERT_EQ(chmod(target.path().toLocal8Bit().constData(), 0755), 0);
    const QString user = QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? "root" : qgetenv("USER"));
    for (const QString& name : {QStringLiteral("runtime-") + user, QStringLiteral("fuwapomu-runtime-%1").arg(getuid())})
        ASSERT_TRUE(QFile::link(target.path(), tmp.filePath(name)));
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    XSession x({.programEnvironment = [&](QProcessEnvironment& env) {
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "PULSE_CLIENTCONFIG"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("HOME"), home.path());
    }});
    x.startProgram();
    ProgramScreens screens(x);
    reachDrill(x, screens, 1);

    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    QStringList madeInHome;
    for (QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
             QDirIterator::Subdirectories);
         it.hasNext();)
        madeInHome << QDir(home.path()).relativeFilePath(it.next());
    EXPECT_EQ(madeInHome, QStringList());
    struct stat st { };
    ASSERT_EQ(stat(target.path().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "the link's target keeps its permissions";
    EXPECT_EQ(x.programOutput(), QString());
    EXPECT_EQ(x.processesLeftBehind().join(QStringLiteral(", ")).toStdString(), "");
}

// A new user's empty home, no session bus, a jingle that cannot be played so
// that the desktop's bell is asked for, and a sound server that answers or a
// stopped one: the demo comes on time, the program writes nothing, leaves
// nothing running and says in one line each what it could not do.
struct SoundServerCase {
    const char* name;
    bool answers;
    QStringList lines;
};

void PrintTo(const SoundServerCase& c, std::ostream* os) { *os << c.name; }

class SoundServerStates : public ::testing::TestWithParam<SoundServerCase> { };

TEST_P(SoundServerStates, TheDemoComesOnTimeNothingIsWrittenNothingLeftRunning)
{
    const SoundServerCase& c = GetParam();
    SoundServer server;
    ASSERT_TRUE(server.listening()) << "pulseaudio does not start: " << server.log().toStdString();
    if (!c.answers)
        server.stopAnswering();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    XSession x({.programEnvironment = [&](QProcessEnvironment& env) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("PULSE_SERVER"), server.address());
    }});
    QFile jingle(QDir(x.folder()).filePath(QStringLiteral("TODEMO.WAV")));
    ASSERT_TRUE(jingle.open(QIODevice::WriteOnly));
    jingle.write("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24);
    jingle.close();

    QElapsedTimer sinceStart;
    sinceStart.start();
    x.startProgram();
    x.waitUntil(
        QStringLiteral("the demo window is on the screen"), [&] { return x.window(DemoTitle()).has_value(); }, 40000);
    const qint64 firstWindowMs = sinceStart.elapsed();
    // Far within the half minute that the sound library waits for a stopped server, however busy the machine.
    EXPECT_LT(firstWindowMs, 10000) << "the demo window came " << firstWindowMs << " ms after the start";
    const ManagedWindow selection = ProgramScreens(x).awaitSelection();
    for (const QString& line : c.lines)
        x.waitUntil(QStringLiteral("the program says \"%1\"").arg(line),
            [&] { return x.programOutput().contains(line); });
    x.requestClose(selection);
    const std::optional<int> status = x.waitForExit(15000);
    EXPECT_EQ(status, std::optional(0));

    EXPECT_EQ(QDir(home.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(QStringLiteral(", "))
                  .toStdString(),
        "");
    EXPECT_EQ(x.processesLeftBehind().join(QStringLiteral(", ")).toStdString(), "");
    const QString output = x.programOutput();
    EXPECT_EQ(output.count(QLatin1Char('\n')), c.lines.size()) << output.toStdString();
    if (c.answers) {
        EXPECT_TRUE(server.waitForLog(QStringLiteral("Created input"), 5000)) << "the bell reached the server";
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, SoundServerStates,
    ::testing::Values(SoundServerCase{"Answering", true, {"cannot play TODEMO.WAV"}},
        SoundServerCase{"Stopped", false, {"cannot play TODEMO.WAV", "the sound server does not answer"}}),
    CaseName());

// What the program says on standard error when something outside it is
// wrong: one clear line for a real problem, nothing for a normal situation.
struct StartCase {
    const char* name;
    std::function<void(QProcessEnvironment&, const QString& folder)> environment;
    std::function<void(const QString& folder)> files; // put into the program's folder before it starts
    const char* line; // the one line expected, "" for none
    bool reachesSelection;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUpLines : public ::testing::TestWithParam<StartCase> { };

TEST_P(StartUpLines, SayWhatIsWrongInOneLine)
{
    const StartCase& c = GetParam();
    XSession x({});
    x.setProgramEnvironment([&](QProcessEnvironment& env) { c.environment(env, x.folder()); });
    c.files(x.folder());
    x.startProgram();
    if (c.reachesSelection) {
        ProgramScreens(x).awaitSelection();
    } else {
        const std::optional<int> status = x.waitForExit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
    }
    const QString output = x.programOutput();
    if (!*c.line) {
        EXPECT_EQ(output, QString());
        return;
    }
    EXPECT_EQ(output.count(QLatin1Char('\n')), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf8(c.line))) << output.toStdString();
}

const auto noChange = [](QProcessEnvironment&, const QString&) {};
const auto noFiles = [](const QString&) {};

// A fontconfig setup that knows only Western fonts, in the program's folder.
const QString WesternFontsConf = QStringLiteral("western-fonts.conf");

INSTANTIATE_TEST_SUITE_P(Hostile, StartUpLines,
    ::testing::Values(StartCase{"NormalStartWithoutASoundServer", noChange, noFiles, "", true},
        StartCase{"NoJapaneseFont",
            [](QProcessEnvironment& env, const QString& folder) {
                env.insert(QStringLiteral("FONTCONFIG_FILE"), QDir(folder).filePath(WesternFontsConf));
            },
            [](const QString& folder) {
                QFile conf(QDir(folder).filePath(WesternFontsConf));
                if (conf.open(QIODevice::WriteOnly))
                    conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               "<fontconfig><dir>/usr/share/fonts/truetype/liberation</dir>"
                               "<cachedir>"
                        + folder.toLocal8Bit() + "/fc-cache</cachedir></fontconfig>\n");
            },
            "no font for Japanese text", true},
        StartCase{"BrokenJingle", noChange,
            [](const QString& folder) {
                QFile jingle(QDir(folder).filePath(QStringLiteral("TODEMO.WAV")));
                if (jingle.open(QIODevice::WriteOnly))
                    jingle.write("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24);
            },
            "cannot play TODEMO.WAV", true},
        StartCase{"SixteenKilobytesOfSoundServerName",
            [](QProcessEnvironment& env, const QString&) {
                env.insert(QStringLiteral("PULSE_SERVER"), QString(16384, QLatin1Char('a')));
            },
            noFiles, "PULSE_SERVER is 16384 bytes long", true},
        StartCase{"WrongPlatform",
            [](QProcessEnvironment& env, const QString&) {
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("bogus"));
            },
            noFiles, "\"bogus\" named by QT_QPA_PLATFORM", false},
        StartCase{"WaylandWithoutACompositor",
            [](QProcessEnvironment& env, const QString&) {
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
                env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("fuwapomu-e2e-none"));
            },
            noFiles, "\"wayland\" named by QT_QPA_PLATFORM", false},
        StartCase{"DisplayThatCannotBeOpened",
            [](QProcessEnvironment& env, const QString&) {
                env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999"));
            },
            noFiles, "cannot open the display \":999\"", false}),
    CaseName());

} // namespace
