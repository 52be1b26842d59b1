#include "app/Startup.h"

#include "app/FuwaPomu.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace fuwapomu {

namespace {
constexpr const char* NoDisplay =
    "fuwapomu: no graphical display found (DISPLAY is not set or cannot be opened). "
    "Start it from a desktop session, or without one as: xvfb-run -a fuwapomu";

bool g_started = false;

// Until the application object exists, Qt's only way to report a missing
// display is a fatal message followed by a long backtrace; say it in one line.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg && !g_started) {
        std::fprintf(stderr, "%s\n", NoDisplay);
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
} // namespace

const char* missingDisplayMessage()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return "";
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return NoDisplay;
    return "";
}

int runProgram(int argc, char** argv)
{
    if (const char* message = missingDisplayMessage(); *message) {
        std::fprintf(stderr, "%s\n", message);
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/fuwapomu-runtime-") + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    std::signal(SIGSEGV, crashed);
    std::signal(SIGBUS, crashed);
    std::signal(SIGFPE, crashed);
    std::signal(SIGILL, crashed);
    std::set_terminate([] {
        FatalError(QStringLiteral("an error stopped the program"));
    });
    qInstallMessageHandler(startupMessages);

    QApplication app(argc, argv);
    g_started = true;
    QApplication::setApplicationName(QStringLiteral("fuwapomu"));
    QGuiApplication::setDesktopFileName(QStringLiteral("fuwapomu"));
    installFontSubstitutes();
    try {
        if (hasPicture(QStringLiteral("ProgramIcon")))
            QApplication::setWindowIcon(LoadIcon(QStringLiteral("ProgramIcon")));
        Main();
    } catch (const std::exception& e) {
        FatalError(QString::fromUtf8(e.what()));
    }
}

} // namespace fuwapomu
