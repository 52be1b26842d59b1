/*
 * Builds the expected timelines of three animations from the expected tables and checks a
 * Recording against one of them. Each timeline is built on its first request and kept for the
 * program's life. longEnough decides, from a recording so far and the time, whether sampling can
 * stop. describe turns a recording into one line of text. hold pairs each aspect's seen changes
 * with its due steps by position and collects problems, lags behind the schedule, and the shortest
 * time any state stood.
 */
#include "Timelines.h"

#include "support/ExpectedTimelines.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace fuwapomu::screens {

namespace {

Timeline makeDemo()
{
    // The flag is windowGoes: the demo ends with its window closing, so its last step is the
    // window going.
    Timeline t{"demo", {}, {}, true};
    for (const auto& f : expected::DemoFrames)
        t.steps.push_back({"frame", std::to_string(f.frame), f.ms});
    // Pushed after the frames, so at 0 ms the frame step keeps its place ahead of the colour step
    // through the stable sort.
    t.steps.push_back({"colour", "#000000", 0});
    for (const auto& c : expected::DemoColours) {
        char colour[8];
        // Eight bytes hold '#', six hex digits and the terminator, so 0x1E90FF becomes "#1E90FF".
        std::snprintf(colour, sizeof colour, "#%06X", c.rgb);
        t.steps.push_back({"colour", colour, c.ms});
    }
    t.steps.push_back({"window", "gone", expected::DemoEndMs});
    // Puts the steps in time order, the order in which floor_demo's advance walks them and in
    // which hold's per-aspect lists are kept; steps with equal times keep the order they were
    // pushed in.
    std::stable_sort(t.steps.begin(), t.steps.end(), [](const Step& a, const Step& b) { return a.ms < b.ms; });
    return t;
}

Timeline makeGreeting()
{
    // The window loads with its mouth open. hold drops a leading "open" because the first due step
    // is "closed".
    Timeline t{"greeting", {}, {{"mouth", "open"}}, false};
    for (int i = 0; i < expected::GreetingMouthChanges; ++i)
        t.steps.push_back({"mouth", i % 2 == 0 ? "closed" : "open", expected::MouthChangeMs * i});
    return t;
}

Timeline makeTalk()
{
    Timeline t{"drill talk", {}, {{"mascot", "empty"}}, false};
    for (int i = 0; i < expected::DrillTalkSteps; ++i)
        t.steps.push_back({"mascot", i % 2 == 0 ? "2" : "3", expected::TalkStepMs * i});
    return t;
}

std::string fixed(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

} // namespace

const Timeline& demoTimeline()
{
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid afterwards.
    static const Timeline t = makeDemo();
    return t;
}

const Timeline& greetingTimeline()
{
    static const Timeline t = makeGreeting();
    return t;
}

const Timeline& drillTalkTimeline()
{
    static const Timeline t = makeTalk();
    return t;
}

std::string describe(const Recording& r)
{
    std::string text = "mapped at " + fixed(r.mappedMs) + " ms, content at " + fixed(r.drawnMs) + " ms (not yet at "
        + (r.notDrawnMs ? fixed(*r.notDrawnMs) + " ms)" : "an unknown time)");
    if (r.goneMs >= 0)
        text += ", gone at " + fixed(r.goneMs) + " ms";
    text += "; from the content on:";
    for (const Change& c : r.changes)
        text += " " + c.aspect + "=" + c.value + "@" + fixed(c.ms - r.drawnMs);
    return text;
}

bool longEnough(const Timeline& timeline, const Recording& r, double nowMs, double marginMs)
{
    // A busy machine runs the steps late: the recording goes on while they
    // still come, up to this long after they are all due.
    constexpr double LateDeadlineMs = 30000;
    if (r.goneMs >= 0)
        return true;
    if (r.drawnMs < 0)
        return false;
    // Steps are sorted, so back() is the latest due step; a timeline with no steps would be
    // undefined here.
    const double due = r.drawnMs + timeline.steps.back().ms;
    if (nowMs > due + LateDeadlineMs)
        return true;
    if (timeline.windowGoes)
        return false;
    const double lastChange = r.changes.empty() ? r.drawnMs : std::max(r.drawnMs, r.changes.back().ms);
    // Stops only once the margin has passed both the due time and the last change. For example, if
    // the content was drawn at 500, the last step is due at 3000 and the margin is 200, sampling
    // stops after 3700, provided no change came after 3500.
    return nowMs > due + marginMs && nowMs > lastChange + marginMs;
}

Held hold(const Timeline& timeline, const Recording& recording)
{
    Held held;
    if (recording.timedOut || recording.drawnMs < 0) {
        held.problems.push_back(timeline.name + ": the window never showed its content");
        return held;
    }
    const double zero = recording.drawnMs;
    // Early is judged against the earliest moment the content can have come:
    // a step is early only if it surely came before its time.
    const double earliestZero = recording.notDrawnMs.value_or(zero);
    // The window going becomes a change of aspect "window", so it is judged like the demo's final
    // step.
    std::vector<Change> seen = recording.changes;
    if (timeline.windowGoes && recording.goneMs >= 0)
        seen.push_back({"window", "gone", recording.goneMs});

    std::map<std::string, std::vector<const Step*>> expected;
    for (const Step& s : timeline.steps)
        expected[s.aspect].push_back(&s);
    std::map<std::string, std::vector<const Change*>> got;
    for (const Change& c : seen)
        got[c.aspect].push_back(&c);

    for (auto& [aspect, steps] : expected) {
        // operator[] gives an aspect that was never seen an empty list, so it is reported by the
        // count check below.
        std::vector<const Change*>& changes = got[aspect];
        // The state the window was loaded with may show before the first step.
        for (const auto& [a, value] : timeline.before)
            if (a == aspect && !changes.empty() && changes.front()->value == value && steps.front()->value != value)
                changes.erase(changes.begin());
        size_t i = 0;
        for (; i < steps.size() && i < changes.size(); ++i) {
            const Step& s = *steps[i];
            const Change& c = *changes[i];
            if (c.value != s.value) {
                std::string rest;
                for (size_t k = i; k < changes.size(); ++k)
                    rest += " " + changes[k]->value + "@" + fixed(changes[k]->ms - zero);
                held.problems.push_back(timeline.name + ": " + aspect + " step " + std::to_string(i + 1) + " should be "
                    + s.value + " at " + std::to_string(s.ms) + " ms; seen from there on:" + rest);
                break;
            }
            const double at = c.ms - zero;
            // Lag is measured from drawnMs, but "early" from the earliest possible start. With
            // notDrawnMs 100, drawnMs 120 and a change at 560 due at 500, the lag is -60, yet the
            // step counts as early only if 460 is below 500 minus the tolerance.
            if (c.ms - earliestZero < s.ms - EarlyToleranceMs)
                held.problems.push_back(timeline.name + ": " + aspect + " " + s.value + " (step "
                    + std::to_string(i + 1) + ") came early: at " + fixed(at) + " ms, due at " + std::to_string(s.ms)
                    + " ms");
            // Steps due at 0 ms are the first content itself.
            if (s.ms > 0)
                held.lags.push_back(at - s.ms);
            // How long the previous state stood.
            if (i > 0) {
                const double stood = c.ms - changes[i - 1]->ms;
                const int nominal = s.ms - steps[i - 1]->ms;
                if (held.shortestMs < 0 || stood < held.shortestMs) {
                    held.shortestMs = stood;
                    held.shortestWhat = aspect + " " + steps[i - 1]->value;
                    held.shortestNominalMs = nominal;
                }
            }
        }
        // A break leaves i below the minimum of the two counts, so counts are compared only when
        // every paired value matched.
        if (i == std::min(steps.size(), changes.size()) && changes.size() != steps.size()) {
            // States alternate, so a count that is off says more than naming one step.
            std::string due, shown;
            for (const Step* s : steps)
                due += " " + s->value + "@" + std::to_string(s->ms);
            for (const Change* c : changes)
                shown += " " + c->value + "@" + fixed(c->ms - zero);
            held.problems.push_back(timeline.name + ": " + aspect + " showed " + std::to_string(changes.size())
                + " states where " + std::to_string(steps.size()) + " steps are due; due:" + due + "; seen:" + shown);
        }
    }
    // A state that lasts until the window goes stood that long as well.
    if (timeline.windowGoes && recording.goneMs >= 0)
        for (auto& [aspect, steps] : expected)
            if (aspect != "window" && !got[aspect].empty() && got[aspect].size() == steps.size()) {
                // Only when the counts match, so the last change really is the last step's state.
                const double stood = recording.goneMs - got[aspect].back()->ms;
                if (stood < held.shortestMs) {
                    held.shortestMs = stood;
                    held.shortestWhat = aspect + " " + steps.back()->value;
                    // The nominal time is the window's own step time minus the time of this
                    // aspect's last step.
                    held.shortestNominalMs = timeline.steps.back().ms - steps.back()->ms;
                }
            }
    return held;
}

} // namespace fuwapomu::screens
