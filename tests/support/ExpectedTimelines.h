#pragma once
// When the child must see each step of the animations, written down once,
// apart from the program's own constants: the virtual-time tests, the tests
// that only need to know when the demo ends, and the screen sampler of the
// end-to-end tests and benchmarks all read these. A changed wait in the
// program makes the timeline tests fail on purpose, and is mended here.
// Times in milliseconds from the moment the window is shown (the demo) or
// the talk begins.

namespace fuwapomu::expected {

// The opening demo.
struct FrameAt {
    int ms;
    int frame; // Demoform.Image2(frame) on the stage
};
inline constexpr FrameAt DemoFrames[] = {{0, 0}, {1000, 1}, {1100, 0}, {1200, 1}, {1700, 2}, {1800, 3}, {1900, 4},
    {2000, 1}, {2050, 5}, {2870, 6}, {3370, 7}};

struct LetterAt {
    int ms;
    int firstStroke, lastStroke; // Line1 members that come on together
};
inline constexpr LetterAt DemoLetters[]
    = {{1100, 1, 2}, {1400, 3, 6}, {2050, 7, 9}, {2370, 10, 13}, {2870, 14, 17}, {3120, 18, 19}};

struct ColourAt {
    int ms;
    unsigned rgb;
};
// The window flashes white and fades to black in eight steps.
inline constexpr ColourAt DemoColours[] = {{2050, 0xFFFFFF}, {2090, 0xDDDDDD}, {2130, 0xBBBBBB}, {2170, 0x999999},
    {2210, 0x777777}, {2250, 0x555555}, {2290, 0x333333}, {2330, 0x111111}, {2370, 0x000000}};
inline constexpr int DemoBlackMs = 2370;
// The girl, twice as tall as the creature, comes on the stage.
inline constexpr int DemoTallFrameMs = 2050;
// The year and the maker's name come up.
inline constexpr int DemoLabelsMs = 3370;
// The demo is over: its window goes and the course selection comes.
inline constexpr int DemoEndMs = 5870;

// The mascot's mouth on the course selection: closed, open, … eight changes.
inline constexpr int GreetingMouthChanges = 8;
inline constexpr int MouthChangeMs = 100;
// The mascot talking on the drill window: seven pictures.
inline constexpr int DrillTalkSteps = 7;
inline constexpr int TalkStepMs = 100;

} // namespace fuwapomu::expected
