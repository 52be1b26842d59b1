// How a recording of the screen is held against a timeline, on recordings
// made up here: what counts as missed, out of order, extra or early, and
// which figures come out. The end-to-end timeline test and the benchmarks
// both rest on this judgement.
#include "Timelines.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>

namespace fuwapomu::screens {
namespace {

// The greeting as seen at the given times, content first drawn at 1000 ms.
Recording greetingSeen(std::vector<std::pair<std::string, double>> seen)
{
    Recording r;
    r.mappedMs = 990;
    r.drawnMs = 1000;
    for (const auto& [value, ms] : seen)
        r.changes.push_back({"mouth", value, 1000 + ms});
    return r;
}

std::vector<std::pair<std::string, double>> onTime(double late)
{
    std::vector<std::pair<std::string, double>> seen;
    for (int i = 0; i < 8; ++i)
        seen.push_back({i % 2 == 0 ? "closed" : "open", i == 0 ? 0 : 100 * i + late});
    return seen;
}

struct Case {
    const char* what;
    std::vector<std::pair<std::string, double>> seen;
    size_t problems;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class GreetingJudgement : public testing::TestWithParam<Case> { };

TEST_P(GreetingJudgement, CountsTheStepsThatDoNotKeepTheTimeline)
{
    const Held held = hold(greetingTimeline(), greetingSeen(GetParam().seen));
    std::string all;
    for (const std::string& p : held.problems)
        all += p + "\n";
    EXPECT_EQ(held.problems.size(), GetParam().problems) << all;
}

std::vector<std::pair<std::string, double>> with(std::vector<std::pair<std::string, double>> seen, size_t at, double ms)
{
    seen[at].second = ms;
    return seen;
}

std::vector<std::pair<std::string, double>> without(std::vector<std::pair<std::string, double>> seen, size_t at)
{
    seen.erase(seen.begin() + long(at));
    return seen;
}

std::vector<std::pair<std::string, double>> openFirst(std::vector<std::pair<std::string, double>> seen)
{
    seen.insert(seen.begin(), {"open", 0});
    return seen;
}

INSTANTIATE_TEST_SUITE_P(Cases, GreetingJudgement,
    testing::Values(Case{"every step on time", onTime(0), 0}, Case{"every step 30 ms late", onTime(30), 0},
        Case{"the mouth open as loaded, before the first step", openFirst(onTime(3)), 0},
        Case{"a step within the tolerance before its time", with(onTime(0), 3, 290), 0},
        Case{"a step 20 ms before its time", with(onTime(0), 3, 280), 1},
        Case{"the first closing never drawn", without(onTime(0), 0), 1},
        Case{"the last opening never drawn", without(onTime(0), 7), 1},
        Case{"a closing too many at the end",
            [] {
                auto seen = onTime(0);
                seen.push_back({"closed", 900});
                return seen;
            }(),
            1},
        Case{"every step after the first 95 ms early", onTime(-95), 7}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(TimelineJudgement, LagsAndShortestStateComeFromTheSeenTimes)
{
    auto seen = onTime(10);
    seen[2].second = 215; // the first opening stood 105 ms
    seen[3].second = 312; // the second closing stood 97 ms, the shortest
    const Held held = hold(greetingTimeline(), greetingSeen(seen));
    EXPECT_TRUE(held.problems.empty());
    ASSERT_EQ(held.lags.size(), 7u);
    EXPECT_DOUBLE_EQ(held.lags[0], 10);
    EXPECT_DOUBLE_EQ(held.lags[1], 15);
    EXPECT_DOUBLE_EQ(held.lags[2], 12);
    EXPECT_DOUBLE_EQ(held.shortestMs, 97);
    EXPECT_EQ(held.shortestWhat, "mouth closed");
    EXPECT_EQ(held.shortestNominalMs, 100);
}

TEST(TimelineJudgement, EarlyCountsFromTheLastSampleWithoutTheContent)
{
    // The first content seen 30 ms after the sample before it: it may have
    // come at any time between, so steps 25 ms early against it are not
    // surely early, and steps 50 ms early are.
    Recording late = greetingSeen(onTime(-25));
    late.notDrawnMs = 970;
    EXPECT_TRUE(hold(greetingTimeline(), late).problems.empty());
    Recording early = greetingSeen(onTime(-50));
    early.notDrawnMs = 970;
    EXPECT_EQ(hold(greetingTimeline(), early).problems.size(), 7u);
}

TEST(TimelineJudgement, TheDemosLastStateStandsUntilTheWindowGoes)
{
    Recording r;
    r.drawnMs = 0;
    double last = 0;
    for (const Step& s : demoTimeline().steps)
        if (s.aspect != "window") {
            r.changes.push_back({s.aspect, s.value, double(s.ms) + 1});
            last = std::max(last, double(s.ms) + 1);
        }
    r.goneMs = last + 29; // frame 7 and the black window stood 29 ms instead of to the demo's end
    const Held held = hold(demoTimeline(), r);
    ASSERT_EQ(held.problems.size(), 1u) << held.problems.front(); // the window went early
    EXPECT_DOUBLE_EQ(held.shortestMs, 29);
    EXPECT_EQ(held.shortestWhat, "frame 7");
}

TEST(TimelineJudgement, AWindowThatNeverShowsContentIsOneProblem)
{
    Recording r;
    r.timedOut = true;
    EXPECT_EQ(hold(drillTalkTimeline(), r).problems.size(), 1u);
}

} // namespace
} // namespace fuwapomu::screens
