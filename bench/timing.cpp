// How closely the real program keeps its waits, and what waiting costs the
// processor: Pause(100) and a whole talk animation against their nominal
// times, and the command wait as the program does it (sleeping in the event
// system) beside a wait that processes events back to back.
// Runs on Qt's offscreen platform unless a display is given.

#include "app/FuwaPomu.h"
#include "drill/MainGamen.h"
#include "drill/MascotAnimation.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace fuwapomu;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Percent of one core spent waiting `seconds` for a timer to set a flag.
template <class Wait>
double waitingCost(double seconds, Wait wait)
{
    bool done = false;
    QTimer::singleShot(int(seconds * 1000), [&] { done = true; });
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    wait(done);
    return 100.0 * (cpuSeconds() - cpu) / (msSince(start) / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();

    std::vector<double> pauses;
    for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        Pause(100);
        pauses.push_back(msSince(start) - 100);
    }

    MainGamen& window = MainGamen::instance();
    window.Show();
    std::vector<double> talks;
    for (int i = 0; i < 10; ++i) {
        const auto start = Clock::now();
        AnimateMascotTalk();
        talks.push_back((msSince(start) - 700) / 7);
    }
    window.Unload();

    const double blocking = waitingCost(3.0, [](bool& done) { WaitUntil([&] { return done; }); });
    const double spinning = waitingCost(3.0, [](bool& done) {
        while (!done)
            QCoreApplication::processEvents();
    });

    std::printf("| Pause(100): median overshoot | %.2f ms (max %.2f ms, 30 runs) |\n", median(pauses),
                *std::max_element(pauses.begin(), pauses.end()));
    std::printf("| talk animation (7 x 100 ms): median overshoot per step | %.2f ms (max %.2f ms, 10 runs) |\n",
                median(talks), *std::max_element(talks.begin(), talks.end()));
    std::printf("| processor use of the command wait, sleeping in the event system | %.2f %% of one core |\n",
                blocking);
    std::printf("| processor use of a wait that processes events back to back | %.2f %% of one core |\n", spinning);
    return 0;
}
