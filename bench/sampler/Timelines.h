#pragma once
// The program's animations as they should come on the screen: each step, the
// state it shows and when, counted from the moment the window first shows its
// content. A recording of the real window is held against them: every step
// must be seen, in order, and none before its time; how late each comes is a
// figure for the benchmarks.

#include "ScreenSampler.h"

#include <string>
#include <vector>

namespace fuwapomu::screens {

struct Step {
    std::string aspect;
    std::string value;
    int ms; // nominal time since the window first showed its content
};

struct Timeline {
    std::string name;
    std::vector<Step> steps;
    // States the window has when it is shown, before the first step: seen or not.
    std::vector<std::pair<std::string, std::string>> before;
    // The last step: the window goes ("window", "gone").
    bool windowGoes = false;
};

// The opening demo: the stage's frames and the window's flash.
const Timeline& demoTimeline();
// The greeting on the course selection: the mouth closes and opens four times.
const Timeline& greetingTimeline();
// The first talk on the drill window: the mascot's mouth, seven steps.
const Timeline& drillTalkTimeline();

// A step is early when it surely came more than this before its time, counted
// from the last sample that did not show the content yet: the program's own
// paint and the X server's scheduling.
constexpr double EarlyToleranceMs = 15;

struct Held {
    // One line for each step missed, out of place, extra or early; empty when
    // the recording keeps the timeline.
    std::vector<std::string> problems;
    // For the steps that were seen: how late each came, in milliseconds.
    std::vector<double> lags;
    // The shortest time a state stood on the screen, what it was and how long it should have.
    double shortestMs = -1;
    std::string shortestWhat;
    int shortestNominalMs = 0;
};

Held hold(const Timeline& timeline, const Recording& recording);
std::string describe(const Recording& recording);
// Whether a recording has run long enough for the timeline: the window went
// (where the timeline ends so), or its last step is due and nothing has
// changed for a margin; at the latest long after the last step was due.
bool longEnough(const Timeline& timeline, const Recording& recording, double nowMs, double marginMs = 800);

} // namespace fuwapomu::screens
