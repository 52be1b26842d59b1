#include "app/Startup.h"

#include "app/Fonts.h"
#include "app/FuwaPomu.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fuwapomu {

namespace {
bool g_started = false;
QByteArray g_askedPlatform;

// Why Qt could not start, in one line that says what to do.
QByteArray cannotStartMessage()
{
    const QByteArray& platform = g_askedPlatform;
    if (!platform.isEmpty())
        return "fuwapomu: the display system \"" + platform
            + "\" named by QT_QPA_PLATFORM cannot be started here; "
              "unset QT_QPA_PLATFORM or start the game from a desktop session";
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "fuwapomu: no graphical display found (DISPLAY is not set). "
               "Start it from a desktop session, or without one as: xvfb-run -a fuwapomu";
    return "fuwapomu: cannot open the display \"" + qgetenv("DISPLAY")
        + "\" (is the X server running, and may this user use it?)";
}

// Until the application object exists, Qt's only way to report a missing
// display is a fatal message followed by a long backtrace; say it in one line.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg && !g_started) {
        std::fprintf(stderr, "%s\n", cannotStartMessage().constData());
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fuwapomu: %s\n", qPrintable(message));
        std::_Exit(1);
    }
    if (g_started && (type == QtWarningMsg || type == QtCriticalMsg))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void crashed(int signal)
{
    static const char text[] = "fuwapomu: internal error, the program stops. Please report it.\n";
    [[maybe_unused]] auto written = write(STDERR_FILENO, text, sizeof text - 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Qt looks for the user's runtime folder while it starts, and where
// XDG_RUNTIME_DIR is not set it would make one in the temporary folder. The
// program writes nothing: for that moment the temporary folder is one where
// nothing can be made, so Qt makes nothing and goes on without.
class NoRuntimeFolderMade {
public:
    NoRuntimeFolderMade() : m_active(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    {
        if (!m_active)
            return;
        m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
        m_tmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/dev/null"); // no folder can ever be made inside it
    }
    ~NoRuntimeFolderMade()
    {
        if (!m_active)
            return;
        if (m_hadTmpDir)
            qputenv("TMPDIR", m_tmpDir);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_active;
    bool m_hadTmpDir = false;
    QByteArray m_tmpDir;
};

// The address of the session bus that dbus-launch started earlier for this
// display and noted in ~/.dbus/session-bus/, while its daemon runs; "" for none.
QByteArray busLaunchedEarlier()
{
    // dbus-launch notes it under the machine's id and the display's number.
    QByteArray display = qgetenv("DISPLAY");
    display = display.mid(display.lastIndexOf(':') + 1);
    display.truncate(display.contains('.') ? display.indexOf('.') : display.size());
    QByteArray machine;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        if (QFile file(QString::fromLatin1(path)); machine.isEmpty() && file.open(QIODevice::ReadOnly))
            machine = file.readLine().trimmed();
    if (display.isEmpty() || machine.isEmpty())
        return {};
    QFile noted(QDir::homePath() + QStringLiteral("/.dbus/session-bus/")
        + QString::fromLatin1(machine + '-' + display));
    if (!noted.open(QIODevice::ReadOnly))
        return {};
    QByteArray address;
    qint64 daemon = 0;
    for (const QByteArray& line : noted.readAll().split('\n')) {
        if (line.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            address = line.mid(int(std::strlen("DBUS_SESSION_BUS_ADDRESS="))).replace('\'', QByteArray());
        else if (line.startsWith("DBUS_SESSION_BUS_PID="))
            daemon = line.mid(int(std::strlen("DBUS_SESSION_BUS_PID="))).toLongLong();
    }
    return daemon > 0 && kill(pid_t(daemon), 0) == 0 ? address : QByteArray();
}
} // namespace

bool switchOffALaunchedSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus { };
    if (!runtime.isEmpty() && stat((runtime + "/bus").constData(), &bus) == 0 && S_ISSOCK(bus.st_mode)
        && bus.st_uid == getuid())
        return false;
    const QByteArray earlier = busLaunchedEarlier();
    qputenv("DBUS_SESSION_BUS_ADDRESS", earlier.isEmpty() ? QByteArray("disabled:") : earlier);
    return earlier.isEmpty();
}

void installQtTranslations()
{
    // Qt's own texts the child may read (the answer boxes' menu, message
    // box buttons) in Japanese, whatever the desktop's language.
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

const char* platformChoice()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "";
    return "xcb;wayland";
}

int runProgram(int argc, char** argv)
{
    // The display system the user asked for, if any: what a failure to start is about.
    g_askedPlatform = qgetenv("QT_QPA_PLATFORM");
    if (const char* platform = platformChoice(); *platform)
        qputenv("QT_QPA_PLATFORM", platform);
    std::signal(SIGSEGV, crashed);
    std::signal(SIGBUS, crashed);
    std::signal(SIGFPE, crashed);
    std::signal(SIGILL, crashed);
    std::set_terminate([] { FatalError(QStringLiteral("an error stopped the program")); });
    qInstallMessageHandler(startupMessages);

    switchOffALaunchedSessionBus();
    std::optional<NoRuntimeFolderMade> noRuntimeFolder(std::in_place);
    QApplication app(argc, argv);
    noRuntimeFolder.reset();
    g_started = true;
    QApplication::setApplicationName(QStringLiteral("fuwapomu"));
    QGuiApplication::setDesktopFileName(QStringLiteral("fuwapomu"));
    setFatalErrorTexts(QStringLiteral("ふわりんぴ～ぴ"), QStringLiteral("思わぬエラーが起きたので、終了します。"));
    installQtTranslations();
    installFonts();
    if (const QString message = missingFontsMessage(); !message.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(message));
    try {
        if (hasPicture(QStringLiteral("ProgramIcon")))
            QApplication::setWindowIcon(LoadIcon(QStringLiteral("ProgramIcon")));
        Main();
    } catch (const std::exception& e) {
        FatalError(QString::fromUtf8(e.what()));
    }
}

} // namespace fuwapomu
