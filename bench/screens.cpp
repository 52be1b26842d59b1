// The benchmarks' eyes on the X server: times a program from its start until
// its first window is mapped and until it shows content; follows the real
// program's windows, clicks a course and holds its animations against their
// timelines; tells whether a control's area changes. Prints plain
// "name value..." lines for bench/run.sh, and exits non-zero when the screen
// it waits for does not come.
//   screens start PROGRAM [ARG...]      mapped and first-content times, ms
//   screens demo PID                    demo and greeting timelines; returns once the greeting is over
//   screens floor PID                   the demo timeline of the floor that shows it (bench_floor_demo)
//   screens drill PID                   chooses the first course, the drill's first talk
//   screens changes PID FORM CONTROL MS how often the control's area changed in MS ms
//   screens shown PID                   returns once a window of the process shows content
#include "ScreenSampler.h"
#include "Timelines.h"

#include "demo/Demoform.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"

#include <QGuiApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace fuwapomu;
using namespace fuwapomu::screens;

namespace {

constexpr int WaitForWindowMs = 30000;

bool uniform(const QImage& pixels)
{
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y) != first)
                return false;
    return true;
}

// Waits until a window of the process shows something other than one flat colour.
double awaitContent(XScreen& screen, pid_t pid, Clock::time_point begin, double* mapped)
{
    while (msBetween(begin, Clock::now()) < WaitForWindowMs) {
        const std::vector<ShownWindow> windows = screen.windowsOf(pid);
        if (!windows.empty()) {
            if (mapped && *mapped < 0)
                *mapped = msBetween(begin, Clock::now());
            const QImage pixels = screen.grab(windows.front().id, QRect(QPoint(0, 0), windows.front().client.size()));
            if (!pixels.isNull() && !uniform(pixels))
                return msBetween(begin, Clock::now());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

int start(XScreen& screen, char** command)
{
    const auto begin = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    double mapped = -1;
    const double content = awaitContent(screen, child, begin, &mapped);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (content < 0)
        return 1;
    std::printf("start %.1f %.1f\n", mapped, content);
    return 0;
}

Recording watch(XScreen& screen, pid_t pid, const Form& form, const std::vector<Aspect>& aspects,
    const Timeline& timeline, std::optional<Clock::time_point> contentNotBefore = std::nullopt)
{
    RecordOptions options;
    options.timeoutMs = WaitForWindowMs;
    options.done = [&timeline](const Recording& r, double now) { return longEnough(timeline, r, now); };
    options.contentNotBefore = contentNotBefore;
    return record(screen, pid, clientSize(form), aspects, Clock::now(), options);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "timeline NAME LAG_MEDIAN LAG_MAX SHORTEST NOMINAL PROBLEMS WHAT", then the
// problems on lines of their own.
bool report(const Timeline& timeline, const Recording& recording)
{
    if (recording.drawnMs < 0)
        return false;
    const Held held = hold(timeline, recording);
    const double worst = held.lags.empty() ? -1 : *std::max_element(held.lags.begin(), held.lags.end());
    std::printf("timeline %s %.1f %.1f %.1f %d %zu %s\n",
        timeline.name == "drill talk" ? "talk" : timeline.name.c_str(), median(held.lags), worst, held.shortestMs,
        held.shortestNominalMs, held.problems.size(), held.shortestWhat.c_str());
    for (const std::string& p : held.problems)
        std::printf("problem %s\n", p.c_str());
    return true;
}

// When the process started: its demo cannot have come before. The kernel
// counts it in ticks since boot, suspended time included; the sampler's
// clock leaves that out.
std::optional<Clock::time_point> startOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return std::nullopt;
    // After the command's closing parenthesis: state is field 3, starttime field 22.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field;)
        ++i;
    unsigned long long ticks = 0;
    if (!(fields >> ticks))
        return std::nullopt;
    timespec boot{}, monotonic{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    using namespace std::chrono;
    const nanoseconds sinceBoot{ticks * (1000000000ULL / sysconf(_SC_CLK_TCK))};
    const nanoseconds suspended
        = seconds(boot.tv_sec - monotonic.tv_sec) + nanoseconds(boot.tv_nsec - monotonic.tv_nsec);
    return Clock::time_point(duration_cast<Clock::duration>(sinceBoot - suspended));
}

int demo(XScreen& screen, pid_t pid)
{
    const Recording shown = watch(screen, pid, Demoform::instance(), demoAspects(), demoTimeline(), startOf(pid));
    if (!report(demoTimeline(), shown) || shown.goneMs < 0)
        return 1;
    // The selection comes once the demo has gone.
    const Recording greeting
        = watch(screen, pid, SentakuGamen::instance(), selectionAspects(), greetingTimeline(), shown.lastSeen);
    return report(greetingTimeline(), greeting) ? 0 : 1;
}

int floorDemo(XScreen& screen, pid_t pid)
{
    const Recording shown = watch(screen, pid, Demoform::instance(), demoAspects(), demoTimeline(), startOf(pid));
    return report(demoTimeline(), shown) && shown.goneMs >= 0 ? 0 : 1;
}

int drill(XScreen& screen, pid_t pid)
{
    const SentakuGamen& selection = SentakuGamen::instance();
    const auto window = screen.windowOf(pid, clientSize(selection));
    if (!window)
        return 1;
    const QPoint at = window->client.topLeft() + controlCentre(selection, QStringLiteral("Command1(0)"));
    const std::string click = "xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y())
        + " click 1 mousemove --sync 0 0";
    const auto clicked = Clock::now();
    if (std::system(click.c_str()) != 0)
        return 1;
    const Recording talk = watch(screen, pid, MainGamen::instance(), drillAspects(), drillTalkTimeline(), clicked);
    return report(drillTalkTimeline(), talk) ? 0 : 1;
}

const Form* formNamed(const std::string& name)
{
    for (const Form* f :
        std::initializer_list<const Form*>{&Demoform::instance(), &SentakuGamen::instance(), &MainGamen::instance()})
        if (f->name().toStdString() == name)
            return f;
    return nullptr;
}

int changes(XScreen& screen, pid_t pid, const std::string& formName, const QString& control, int ms)
{
    const Form* form = formNamed(formName);
    if (!form)
        return 2;
    const auto window = screen.windowOf(pid, clientSize(*form));
    if (!window)
        return 1;
    const QRect area = controlRect(*form, control);
    const auto begin = Clock::now();
    QImage last = screen.grab(window->id, area);
    int count = 0;
    while (msBetween(begin, Clock::now()) < ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const QImage now = screen.grab(window->id, area);
        if (now.isNull())
            return 1;
        if (now != last)
            ++count;
        last = now;
    }
    std::printf("changes %d\n", count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: screens start PROGRAM... | demo PID | floor PID | drill PID | changes PID FORM CONTROL MS\n");
        return 2;
    }
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    // The pictures are read through Qt; this process needs no window of its
    // own. Told on the command line, not in the environment the programs it
    // starts inherit.
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    int qtArgc = 3;
    QGuiApplication app(qtArgc, qtArgv);
    XScreen screen(display);
    const std::string what = argv[1];
    if (what == "start")
        return start(screen, argv + 2);
    // Not to be kept waiting on a busy machine, or a 40 ms step goes by unseen
    // (granted to a privileged user only). Not for "start": the program it
    // starts would inherit it.
    setpriority(PRIO_PROCESS, 0, -10);
    const pid_t pid = pid_t(std::atoi(argv[2]));
    if (what == "shown")
        return awaitContent(screen, pid, Clock::now(), nullptr) < 0 ? 1 : 0;
    if (what == "demo")
        return demo(screen, pid);
    if (what == "floor")
        return floorDemo(screen, pid);
    if (what == "drill")
        return drill(screen, pid);
    if (what == "changes" && argc == 6)
        return changes(screen, pid, argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    return 2;
}
