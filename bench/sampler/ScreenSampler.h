#pragma once
// Watches the real program's windows on an X server by reading their pixels
// every few milliseconds, and logs when what its animations show changes: the
// picture a picture control holds, the colour of a window. Where to look and
// what to compare with come from the windows' layout tables and the program's
// own pictures, so no position is written down twice.

#include <QImage>
#include <QRect>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fuwapomu {
class Form;
}

namespace fuwapomu::screens {

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point from, Clock::time_point to);

// A top-level window of a process, where the X server shows its client area.
struct ShownWindow {
    unsigned long id = 0;
    QRect client; // absolute screen position and size
};

// One connection to an X server, for reading windows and their pixels.
class XScreen {
public:
    // Throws when the display cannot be opened.
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // The viewable top-level windows of a process.
    std::vector<ShownWindow> windowsOf(pid_t pid);
    // The one with a client area of the given size.
    std::optional<ShownWindow> windowOf(pid_t pid, QSize client);
    // Pixels of an area of the window, in the window's own coordinates; a
    // null image once the window is gone or no longer viewable.
    QImage grab(unsigned long window, const QRect& area);
    // The whole screen, as a screenshot shows it.
    QImage grabScreen();

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

// One thing an animation changes and how to read it from the window: the
// reader gets the pixels of `area` and names the state it shows, or gives ""
// when they match none of its states (a half-drawn picture, a tooltip).
struct Aspect {
    std::string name;
    QRect area; // window pixels
    std::function<std::string(const QImage&)> read;
};

struct Change {
    std::string aspect;
    std::string value;
    double ms; // since the recording started
};

struct Recording {
    double mappedMs = -1; // the window became viewable
    double drawnMs = -1; // every aspect first read as one of its states
    // The last moment the content was surely not there yet: when the sample
    // before drawnMs was asked for (or the window was last found missing, or
    // what RecordOptions::contentNotBefore says); unknown when the window
    // was there with its content at the first look. The content came
    // between the two; a late sample cannot make it later.
    std::optional<double> notDrawnMs;
    double goneMs = -1; // the window went
    // When the last sample that still found the window was asked for: what
    // takes its place cannot have come before.
    std::optional<Clock::time_point> lastSeen;
    std::vector<Change> changes;
    bool timedOut = false;
};

// Samples the window of the process with the given client size every
// `periodMs`, from the moment it is viewable, logging each change of its
// aspects, until it goes or `done` says so. Waits for the window at most
// timeoutMs (then timedOut is set).
struct RecordOptions {
    int periodMs = 2;
    int timeoutMs = 30000;
    // Asked after every sample with the recording so far and the time.
    std::function<bool(const Recording&, double nowMs)> done;
    // Known from outside: the content cannot have come before this moment
    // (the window it follows was still there, or the click that brings it
    // was not given yet).
    std::optional<Clock::time_point> contentNotBefore;
};
Recording record(XScreen& screen, pid_t pid, QSize client, const std::vector<Aspect>& aspects, Clock::time_point start,
    const RecordOptions& options);

// The aspects of the program's windows that its animations change, from their
// layout tables and pictures. Needs a QGuiApplication (any platform).
QSize clientSize(const Form& form);
// Demoform: "frame" (the stage's picture, "0" to "7") and "colour" (the
// window's colour, "#RRGGBB").
std::vector<Aspect> demoAspects();
// SentakuGamen: "mouth", "closed" while the patch lies over it, else "open".
std::vector<Aspect> selectionAspects();
// MainGamen: "mascot", the frame store whose picture the mascot frame shows
// ("0" to "3"), or "empty".
std::vector<Aspect> drillAspects();
// The centre of a control, by its name in the window's table ("Command1(0)"),
// in window pixels.
QPoint controlCentre(const Form& form, const QString& control);
QRect controlRect(const Form& form, const QString& control);

} // namespace fuwapomu::screens
