#pragma once
// What the selection window and the program's loop showed and when, as plain
// steps a test can compare with the timeline the child must see, and input
// that waits for a window to appear before it is given.

#include "support/Harness.h"
#include "toolkit/Sound.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace fuwapomu::test {

// One change on screen: "Label1.Caption", "Picture1.Visible",
// "Command1(0).Enabled", "SentakuGamen.Loaded" for the selection window,
// "MainGamen.PiPiSerif.Caption", "MainGamen.Loaded" for the others; times in ms.
struct Step {
    qint64 time;
    QString what;
    QString value;
    bool operator==(const Step&) const = default;
};
void PrintTo(const Step& step, std::ostream* os);

// "+1000 Label1.Caption=..." with CR LF written as \r\n.
QString describe(const Step& step);
QString describe(const std::vector<Step>& steps);

// The steps of the given kinds from `origin` until before `until`, with times relative to `origin`.
std::vector<Step> stepsOf(const ScreenTrace& trace, const QStringList& whats, qint64 origin = 0,
                          qint64 until = std::numeric_limits<qint64>::max());

// The time the window was loaded for the n-th time (1 = first), or -1.
qint64 loadedAt(const ScreenTrace& trace, const QString& window, int n);
int timesLoaded(const ScreenTrace& trace, const QString& window);

// Runs action (given the time) in the first event processing at which ready()
// holds, looking until the deadline.
void when(VirtualTime& t, std::function<bool()> ready, std::function<void(qint64)> action,
          qint64 deadline = 120000);

// Records a value into the trace (window "probe"), to be compared like any step.
void probe(const QString& what, const QString& value);

// Keeps the demo's jingle off the speakers.
class SilentSound final : public SoundOutput {
public:
    SilentSound() { setSoundOutput(this); }
    ~SilentSound() override { setSoundOutput(nullptr); }
    bool play(const QString& path) override
    {
        played << path;
        return true;
    }
    void stop() override {}
    void beep() override {}
    QStringList played;
};

const QString Greeting = QStringLiteral("こんにちは！ぴ～ぴ～といっしょに、わり算のれんしゅうをしましょう。 \r\n"
                                        "まず、今日べんきょうすることをマウスでえらんでね。");
const QString Goodbye = QStringLiteral("また、いっしょにべんきょうしようね。");

// Eight toggles of the mouth patch, 100 ms apart, starting from `visible`.
std::vector<Step> blink(qint64 from, bool visible);
// The three course buttons disabled at once.
std::vector<Step> buttonsDisabled(qint64 at);
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b);

// Text matched literally by a death test's regular expression.
std::string literalRegex(const QString& text);

} // namespace fuwapomu::test
