// The animations of the real program as they come on a real X server, read
// from the windows' pixels every few milliseconds: the demo's frames and
// flash, the greeting's mouth and the mascot's first talk on the drill
// window. Every step must be seen, in order, and none before its time; how
// late a step comes depends on the machine and is left to the benchmarks.
#include "ScreenSampler.h"
#include "Timelines.h"
#include "XSession.h"

#include "demo/Demoform.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace fuwapomu::e2e {
namespace {

std::string problemsOf(const screens::Timeline& timeline, const screens::Recording& recording)
{
    const screens::Held held = screens::hold(timeline, recording);
    std::string text;
    for (const std::string& p : held.problems)
        text += p + "\n";
    if (!text.empty())
        text += "recorded: " + screens::describe(recording) + "\n";
    return text;
}

screens::Recording watch(screens::XScreen& screen, qint64 pid, const Form& form,
    const std::vector<screens::Aspect>& aspects, const screens::Timeline& timeline,
    std::optional<screens::Clock::time_point> contentNotBefore = std::nullopt)
{
    screens::RecordOptions options;
    options.done
        = [&timeline](const screens::Recording& r, double now) { return screens::longEnough(timeline, r, now); };
    options.contentNotBefore = contentNotBefore;
    return screens::record(screen, pid_t(pid), screens::clientSize(form), aspects, screens::Clock::now(), options);
}

TEST(TimelinesOnX, DemoGreetingAndFirstTalkShowEveryStepInOrderNoneEarly)
{
    XSession x({});
    const auto started = screens::Clock::now();
    x.startProgram();
    // The eyes must not be kept waiting on a busy machine, or a 40 ms step
    // goes by unseen; asked once the program and its X server have started,
    // so that they keep their own priority. Granted to a privileged user only.
    setpriority(PRIO_PROCESS, 0, -10);
    screens::XScreen screen(x.display().toStdString());

    const screens::Recording demo
        = watch(screen, x.programId(), Demoform::instance(), screens::demoAspects(), screens::demoTimeline(), started);
    EXPECT_EQ(problemsOf(screens::demoTimeline(), demo), "");

    SentakuGamen& selection = SentakuGamen::instance();
    // The selection comes once the demo has gone.
    const screens::Recording greeting = watch(
        screen, x.programId(), selection, screens::selectionAspects(), screens::greetingTimeline(), demo.lastSeen);
    EXPECT_EQ(problemsOf(screens::greetingTimeline(), greeting), "");

    const auto window = screen.windowOf(pid_t(x.programId()), screens::clientSize(selection));
    ASSERT_TRUE(window) << "the course selection has gone";
    const auto clicked = screens::Clock::now();
    x.click(window->client.topLeft() + screens::controlCentre(selection, QStringLiteral("Command1(0)")));
    // Away from the mascot, whose tooltip would cover her.
    x.moveMouse(QPoint(0, 0));
    const screens::Recording talk = watch(
        screen, x.programId(), MainGamen::instance(), screens::drillAspects(), screens::drillTalkTimeline(), clicked);
    EXPECT_EQ(problemsOf(screens::drillTalkTimeline(), talk), "");
}

} // namespace
} // namespace fuwapomu::e2e
