// Thousands of problems through the real drill window in virtual time, with
// the entries and commands of a restless child given at any moment, also while
// the mascot talks or the rings blink. The drill must neither crash nor stall,
// must keep what it shows consistent, and must not grow in memory.

#include "app/FuwaPomu.h"
#include "drill/DrillLoop.h"
#include "drill/MainGamen.h"
#include "drill/Problem.h"
#include "support/Fakes.h"
#include "support/Harness.h"
#include "toolkit/Runtime.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// FUWAPOMU_SOAK_PROBLEMS chooses the number of problems to solve; the test
// suite's run solves fewer, scripts/sanitize.sh the full ten thousand.
constexpr int defaultProblems = 2000;

// An unset, unparsable, zero or negative value falls back to the default, so "abc" or "-5" both
// give 2000 problems.
int problemsToSolve()
{
    const QByteArray chosen = qgetenv("FUWAPOMU_SOAK_PROBLEMS");
    bool ok = false;
    const int n = chosen.toInt(&ok);
    return ok && n > 0 ? n : defaultProblems;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory in quarantine and maps shadow memory as it
// goes, so the resident set says nothing about the program's own growth.
constexpr bool residentSetIsTheProgramsOwn = false;
#else
constexpr bool residentSetIsTheProgramsOwn = true;
#endif

// One MiB: the largest rise in resident bytes allowed between the warm-up and the end.
constexpr long maxGrowthBytes = 1 << 20;

struct ResidentSet {
    long bytes = 0;
    // Without the pages of mapped files (libraries, fonts).
    long anonymousBytes = 0;
};

// statm gives its sizes in pages (total, resident, shared); 5000 resident and 3000 shared pages of
// 4096 bytes give 20,480,000 and 8,192,000 bytes. If the file cannot be read, the zeros stay and
// both sizes come out 0.
ResidentSet residentSet()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0, shared = 0;
    statm >> size >> resident >> shared;
    const long page = sysconf(_SC_PAGESIZE);
    return {resident * page, (resident - shared) * page};
}

// What each course may ask.
struct CourseRange {
    int dividendMin, dividendMax;
    int divisorMin, divisorMax;
    int quotientMax;
    bool remainderLeft;
};

// Indexed by course minus one. A course with remainderLeft false must divide evenly, and the
// others must leave a remainder: 56 ÷ 7 fits course 1, while 57 ÷ 7 does not.
const CourseRange courseRanges[] = {
    {1, 81, 1, 9, 9, false},
    {9, 89, 2, 9, 9, true},
    {10, 499, 2, 10, 109, true},
};

enum class Command { Answer, EnterInQuotient, EnterInRemainder, Hint, End };
// What audit reads off the screen trace and pairs with the command that caused it.
enum class Reaction { Right, Wrong, Hint, Ending };

// A command given at least this long after the drill last began to react (or
// began a drill) finds it waiting: the longest reaction, a right answer with
// its praise, pause and next question, lasts 2.4 s.
constexpr qint64 surelyWaiting = 3000;
// Every reaction keeps the drill busy at least this long.
constexpr qint64 surelyBusy = 700;

// What the child typed into a box, and the number it stands for.
struct Entry {
    QString text;
    // The value judge compares with the right answer: 0 for junk and empty text, Huge for anything
    // too big to be an answer.
    qint64 value;
};

// Stands for every entry beyond the 16-bit range: never a right answer.
constexpr qint64 Huge = 1'000'000'000;

// Shifts each ASCII digit to the full-width digit at the same offset, so 42 becomes "４２".
QString fullWidth(int n)
{
    QString out;
    for (QChar c : QString::number(n))
        out += QChar(char16_t(u'０' + (c.unicode() - u'0')));
    return out;
}

using Rng = std::mt19937;

// Both bounds are inclusive, and draws come from the child's own seeded engine, so the same moves
// repeat from run to run.
int between(Rng& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// The first digit is 1 to 9, so the string never starts with 0; a count below 1 still yields one
// digit.
QString digits(Rng& rng, int count)
{
    QString out(QChar(u'1' + between(rng, 0, 8)));
    while (out.size() < count)
        out += QChar(u'0' + between(rng, 0, 9));
    return out;
}

const char16_t* const junk[] = {u"abc", u"ぴ～", u"?", u"x7", u"、。", u"ｱｲｳ", u"+", u"."};

// The kinds of entry the child makes, with how often each comes up.
struct EntryKind {
    int weight;
    Entry (*make)(Rng&, int answer);
};

// The weights total 99. The first two kinds give the right answer in half- or full-width digits
// (70 of 99), and the forced answer in step picks from only those two.
const EntryKind entryKinds[] = {
    {55,
        [](Rng&, int answer) {
            return Entry{QString::number(answer), answer};
        }},
    {15,
        [](Rng&, int answer) {
            return Entry{fullWidth(answer), answer};
        }},
    {8,
        [](Rng& rng, int answer) {
            // A near miss one to three above the answer, so it is never right.
            const int wrong = answer + between(rng, 1, 3);
            return Entry{QString::number(wrong), wrong};
        }},
    {3,
        [](Rng&, int answer) {
            // Typed with a leading minus; its value is right only when the answer is zero.
            return Entry{"-" + QString::number(answer), -answer};
        }},
    {5,
        [](Rng& rng, int) {
            return Entry{QString::fromUtf16(junk[between(rng, 0, int(std::size(junk)) - 1)]), 0};
        }},
    {5,
        [](Rng&, int) {
            return Entry{QString(), 0};
        }},
    {5,
        [](Rng& rng, int) {
            // Values just past the signed and unsigned 16-bit limits, or digit strings of 6 to 20
            // characters, all standing for Huge.
            const QString boundary[] = {"32768", "65536", "99999"};
            if (between(rng, 0, 1) == 0)
                return Entry{boundary[between(rng, 0, 2)], Huge};
            return Entry{digits(rng, between(rng, 6, 20)), Huge};
        }},
    {3,
        [](Rng& rng, int) {
            // Hundreds of characters: either a 100 to 300 digit number (Huge) or a run of 'あ' that
            // stands for 0.
            if (between(rng, 0, 1) == 0)
                return Entry{digits(rng, between(rng, 100, 300)), Huge};
            return Entry{QString(between(rng, 100, 300), u'あ'), 0};
        }},
};

struct Tally {
    // Indexed by course number 1 to 3; slot 0 stays unused.
    std::array<int, 4> solved{};
    // counted is the number of commands the drill answered, and dropped is the number it ignored
    // while busy.
    int wrong = 0, hints = 0, drills = 0, counted = 0, dropped = 0;
    qint64 longestWithoutProgress = 0;
    int total() const { return solved[1] + solved[2] + solved[3]; }
};

// Plays the restless child against the drill and checks, from the screen
// trace, everything the drill shows and does.
class Soak {
public:
    // The warm-up is a quarter of the target, capped at 500: a target of 2000 gives 500, and a
    // target of 100 gives 25.
    explicit Soak(int target) : m_target(target), m_warmUp(std::min(500, target / 4)) { }

    void run()
    {
        const auto started = std::chrono::steady_clock::now();
        // Cycles through the courses 1, 2, 3, 1, … with course % 3 + 1, one drill each, until
        // enough problems are solved or too many failures pile up.
        for (qint16 course = 1; !finished(); course = qint16(course % 3 + 1))
            drill(course);
        m_realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Taken here only when no step saw the run finished, for example after a stall.
        if (m_endRss.bytes == 0)
            m_endRss = residentSet();
    }

    void report() const
    {
        std::printf("soak: %d problems solved (course 1: %d, 2: %d, 3: %d) in %d drills; %d wrong answers, %d hints; "
                    "%d commands counted, %d dropped while the drill was busy; longest stretch without a new problem "
                    "%lld ms; virtual time %.1f s, real time %.1f s; resident set %.2f MB after %d problems, %.2f MB "
                    "at the end (%+.0f kB; anonymous %.2f MB, %.2f MB, %+.0f kB)\n",
            m_tally.total(), m_tally.solved[1], m_tally.solved[2], m_tally.solved[3], m_tally.drills, m_tally.wrong,
            m_tally.hints, m_tally.counted, m_tally.dropped, static_cast<long long>(m_tally.longestWithoutProgress),
            double(m_time.now()) / 1000.0, m_realSeconds, double(m_warmRss.bytes) / (1 << 20), m_warmUp,
            double(m_endRss.bytes) / (1 << 20), double(m_endRss.bytes - m_warmRss.bytes) / 1024.0,
            double(m_warmRss.anonymousBytes) / (1 << 20), double(m_endRss.anonymousBytes) / (1 << 20),
            double(m_endRss.anonymousBytes - m_warmRss.anonymousBytes) / 1024.0);
        std::fflush(stdout);
    }

    const Tally& tally() const { return m_tally; }
    const ResidentSet& warmRss() const { return m_warmRss; }
    const ResidentSet& endRss() const { return m_endRss; }
    bool stalled() const { return m_stalled; }

private:
    // Also stops after maxFailures failures, so a broken drill does not flood the log.
    bool finished() const { return m_tally.total() >= m_target || m_failures >= maxFailures; }

    void fail(const std::string& what)
    {
        // ADD_FAILURE records the failure and lets the run go on, tagged with the virtual time and
        // the course.
        ADD_FAILURE() << "at " << m_time.now() << " ms, course " << m_course << ": " << what;
        ++m_failures;
    }

    // Sets the course, shows and checks a fresh window, and schedules the child's first step in
    // virtual time. It then runs the drill loop until the loop returns or throws ProgramIdle.
    void drill(qint16 course)
    {
        m_course = course;
        CourseNo = course;
        ShowDrillScreen();
        KeepPlaying = True;
        beginDrill();
        // Steps still scheduled from an earlier drill carry an older generation, so they return at
        // once when they fire.
        const int generation = ++m_generation;
        m_time.at(m_time.now() + nextDelay(), [this, generation] { step(generation); });
        bool returned = false;
        try {
            RunDrill();
            returned = true;
        } catch (const ProgramIdle& idle) {
            // Idling is expected only once the child has stopped; otherwise the drill stalled
            // while input was still coming.
            if (!m_childDone) {
                fail("the drill waits for input at " + std::to_string(idle.at) + " ms though the child goes on");
                m_stalled = true;
            }
        }
        // Reads the trace left since the last step before the window is unloaded.
        audit();
        // Returning is allowed only after the ending reaction has been seen.
        if (returned && !m_ending)
            fail("the drill returned without the end command");
        m_window.Unload();
        ++m_tally.drills;
    }

    // A freshly loaded window, whatever the drill before left on it.
    void beginDrill()
    {
        for (int i = 0; i < 2; ++i) {
            // Checks both the box's own Text and the underlying widget, so a mismatch between them
            // is caught too.
            const auto* edit = qobject_cast<const QLineEdit*>(m_window.syou(i).widget());
            if (!m_window.syou(i).Text().isEmpty() || !edit || !edit->text().isEmpty())
                fail("answer box " + std::to_string(i) + " is not empty when the drill starts");
            if (m_window.Shape2(i).Visible())
                fail("a ring shows when the drill starts");
        }
        if (m_window.PiPihint.Visible())
            fail("the hint shows when the drill starts");
        // The remainder box and its label show only for courses 2 and 3.
        if (m_window.syou(1).Visible() != (m_course > 1) || m_window.Label3.Visible() != (m_course > 1))
            fail("the remainder column does not match the course");
        // Resets the per-drill state. The stretch without progress is measured from the drill's
        // start until its first problem.
        m_drillStart = m_time.now();
        m_lastReaction.reset();
        m_lastProblem = m_drillStart;
        m_boxText = {QString(), QString()};
        m_typed = {Entry{}, Entry{}};
        m_hintShown = false;
        m_ringShown = {false, false};
        m_judgedRight.reset();
        m_asked = false;
        m_ending = false;
        m_quotient = m_remainder = 0;
        m_commands.clear();
        m_stepsWithoutProgress = 0;
        m_forceRight = false;
    }

    // One move of the child: audit, stop on ending or finish, take the warm-up memory once, type
    // into some boxes, maybe give a command, then schedule the next move.
    void step(int generation)
    {
        if (generation != m_generation)
            return;
        audit();
        // After the ending the child stops stepping, and the drill is expected to return.
        if (m_ending)
            return;
        if (finished()) {
            m_endRss = residentSet();
            m_childDone = true;
            return;
        }
        // Taken once, at the first step after the warm-up count of problems has been solved.
        if (m_warmRss.bytes == 0 && m_tally.total() >= m_warmUp)
            m_warmRss = residentSet();

        const int boxes = m_course > 1 ? 2 : 1;
        const int answers[2] = {m_quotient, m_remainder};
        std::optional<Command> command;
        // After 25 steps without a new problem, the child types the right answer into every box
        // and gives it. The delay before this step was at least surelyWaiting, so the drill is
        // waiting.
        if (m_forceRight) {
            for (int i = 0; i < boxes; ++i)
                type(i, entryKinds[between(m_rng, 0, 1)].make(m_rng, answers[i]));
            // In two-box courses, one forced answer in three is given by Return in the remainder
            // box.
            command = boxes == 2 && between(m_rng, 0, 2) == 0 ? Command::EnterInRemainder : Command::Answer;
            m_forceRight = false;
        } else {
            for (int i = 0; i < boxes; ++i)
                if (between(m_rng, 0, 99) < 60)
                    type(i, randomEntry(answers[i]));
            command = randomCommand(boxes);
        }
        if (command)
            give(*command);

        ++m_stepsWithoutProgress;
        // A new problem resets this counter in ask.
        if (m_stepsWithoutProgress >= 25)
            m_forceRight = true;
        const qint64 delay = m_forceRight ? between(m_rng, surelyWaiting, surelyWaiting + 600) : nextDelay();
        m_time.at(m_time.now() + delay, [this, generation] { step(generation); });
    }

    // Mostly inside the drill's reactions, sometimes after them, sometimes after a quiet spell.
    qint64 nextDelay()
    {
        // 45% of delays fall inside any reaction (1 to 699 ms), 35% in the unsure middle (700 to
        // 2999), and 20% after the longest reaction (3000 to 3600).
        const int roll = between(m_rng, 0, 99);
        if (roll < 45)
            return between(m_rng, 1, surelyBusy - 1);
        if (roll < 80)
            return between(m_rng, surelyBusy, surelyWaiting - 1);
        return between(m_rng, surelyWaiting, surelyWaiting + 600);
    }

    // A weighted pick: a roll of 60 passes the first weight of 55, leaving 5, which falls under
    // the next weight of 15, so it gives full-width digits.
    Entry randomEntry(int answer)
    {
        int total = 0;
        for (const EntryKind& k : entryKinds)
            total += k.weight;
        int roll = between(m_rng, 0, total - 1);
        for (const EntryKind& k : entryKinds) {
            if (roll < k.weight)
                return k.make(m_rng, answer);
            roll -= k.weight;
        }
        return entryKinds[0].make(m_rng, answer);
    }

    // Out of 1000: Answer 350, Return in the quotient 200, Return in the remainder 100 (the
    // quotient box when there is only one), Hint 80, End 10, and no command 260.
    std::optional<Command> randomCommand(int boxes)
    {
        const int roll = between(m_rng, 0, 999);
        if (roll < 350)
            return Command::Answer;
        if (roll < 550)
            return Command::EnterInQuotient;
        if (roll < 650)
            return boxes == 2 ? Command::EnterInRemainder : Command::EnterInQuotient;
        if (roll < 730)
            return Command::Hint;
        if (roll < 740)
            return Command::End;
        return std::nullopt;
    }

    void type(int box, const Entry& entry)
    {
        QWidget* edit = m_window.syou(box).widget();
        // Ctrl+A then Backspace empties the box, so the new text replaces the old rather than
        // appending to it.
        pressKey(edit, Qt::Key_A, Qt::ControlModifier);
        pressKey(edit, Qt::Key_Backspace);
        typeText(m_window.syou(box), entry.text);
        // Remembered so boxValue can tell typed text from text the drill put there itself.
        m_typed[box] = entry;
    }

    void give(Command command)
    {
        switch (command) {
        case Command::Answer: click(m_window.Command1); break;
        case Command::EnterInQuotient: pressKey(m_window.syou(0).widget(), Qt::Key_Return); break;
        case Command::EnterInRemainder: pressKey(m_window.syou(1).widget(), Qt::Key_Return); break;
        case Command::Hint: click(m_window.Command2); break;
        case Command::End: click(m_window.Command3); break;
        }
        // Stamped with the virtual time, so matchCommands can pair it with a reaction at the same
        // millisecond.
        m_commands.push_back({m_time.now(), command});
    }

    // The number a box stands for, as the child typed it.
    std::optional<qint64> boxValue(int box) const
    {
        // An empty box counts as 0. Text equal to the last typed entry counts as that entry's
        // value; any other text gives nullopt.
        if (m_boxText[box].isEmpty())
            return 0;
        if (m_boxText[box] == m_typed[box].text)
            return m_typed[box].value;
        return std::nullopt;
    }

    // Reads what the drill changed on the screen since the last look, then
    // matches its reactions with the commands given.
    void audit()
    {
        std::vector<std::pair<qint64, Reaction>> reactions;
        for (const TraceEntry& e : m_time.trace.entries) {
            // Only changes on the drill window are read; every entry is still cleared below.
            if (e.window != QLatin1String("MainGamen"))
                continue;
            const bool visible = e.value == QLatin1String("true");
            if (e.property == QLatin1String("Caption") && e.control == QLatin1String("kazu(0)")) {
                m_shownDividend = e.value;
                // The time the dividend was redrawn, which ask requires to match the question's
                // time.
                m_drawnAt = e.time;
            } else if (e.property == QLatin1String("Caption") && e.control == QLatin1String("kazu(1)")) {
                m_shownDivisor = e.value;
            } else if (e.property == QLatin1String("Text") && e.control.startsWith(QLatin1String("syou("))) {
                m_boxText[e.control == QLatin1String("syou(1)") ? 1 : 0] = e.value;
            } else if (e.property == QLatin1String("Visible") && e.control == QLatin1String("PiPihint")) {
                m_hintShown = visible;
            } else if (e.property == QLatin1String("Visible") && e.control.startsWith(QLatin1String("Shape2("))) {
                const int ring = e.control == QLatin1String("Shape2(1)") ? 1 : 0;
                m_ringShown[ring] = visible;
                // The first ring appearing is taken as the right verdict. m_judgedRight keeps a
                // second ring from counting again until ask resets it.
                if (ring == 0 && visible && !m_judgedRight) {
                    judge(true);
                    m_judgedRight = e.time;
                    reactions.push_back({e.time, Reaction::Right});
                }
            } else if (e.property == QLatin1String("Caption") && e.control == QLatin1String("PiPiSerif")) {
                if (e.value == DrillSays::Asking) {
                    ask(e.time);
                } else if (e.value == DrillSays::Wrong) {
                    judge(false);
                    ++m_tally.wrong;
                    reactions.push_back({e.time, Reaction::Wrong});
                } else if (e.value == DrillSays::Right) {
                    // Praise must come after the rings; without them the verdict was never seen.
                    if (!m_judgedRight)
                        fail("praise without the rings round a right answer");
                } else if (e.value == DrillSays::Hint) {
                    ++m_tally.hints;
                    reactions.push_back({e.time, Reaction::Hint});
                } else if (e.value == DrillSays::Ending) {
                    m_ending = true;
                    reactions.push_back({e.time, Reaction::Ending});
                } else {
                    // Any other line from the mascot is a failure.
                    fail("the mascot says " + e.value.toStdString());
                }
            }
        }
        // Clearing the trace makes the next audit read only new changes.
        m_time.trace.clear();
        m_time.clock.clearPumps();
        matchCommands(reactions);

        // A right answer must be followed by a new problem within surelyWaiting. Resetting it
        // reports the miss only once.
        if (m_judgedRight && m_time.now() - *m_judgedRight > surelyWaiting) {
            fail("no new problem after the right answer at " + std::to_string(*m_judgedRight) + " ms");
            m_judgedRight.reset();
        }
        for (int i = 0; i < 2; ++i) {
            const auto* edit = qobject_cast<const QLineEdit*>(m_window.syou(i).widget());
            // The model and the widget must both still hold what the trace last showed.
            if (m_window.syou(i).Text() != m_boxText[i] || (edit && edit->text() != m_boxText[i]))
                fail("answer box " + std::to_string(i) + " holds something else than it last showed");
        }
    }

    // The drill's verdict against what the boxes held when it was given.
    void judge(bool right)
    {
        const std::optional<qint64> quotient = boxValue(0);
        // Course 1 has no remainder box, so its remainder counts as 0, matching the computed
        // remainder of an even division.
        const std::optional<qint64> remainder = m_course > 1 ? boxValue(1) : std::optional<qint64>(0);
        if (!quotient || !remainder) {
            fail("an answer box holds text nobody typed: \"" + m_boxText[0].toStdString() + "\", \""
                + m_boxText[1].toStdString() + "\"");
            return;
        }
        // For 57 ÷ 7, the entries "8" and "1" are expected to be right, and "8" with an empty
        // remainder box (value 0) wrong.
        const bool expected = *quotient == m_quotient && *remainder == m_remainder;
        if (right != expected)
            fail(std::string(right ? "right" : "wrong") + " for \"" + m_boxText[0].toStdString() + "\", \""
                + m_boxText[1].toStdString() + "\" to " + m_shownDividend.toStdString() + " ÷ "
                + m_shownDivisor.toStdString());
    }

    void ask(qint64 at)
    {
        // The question must come in the same millisecond as the new dividend.
        if (m_drawnAt != at)
            fail("a new question without new numbers");
        if (m_asked && !m_judgedRight)
            fail("a new problem without a right answer");
        // A right verdict before this question means one problem solved, and its waiting time
        // counts towards the longest stretch.
        if (m_judgedRight) {
            ++m_tally.solved[m_course];
            m_tally.longestWithoutProgress = std::max(m_tally.longestWithoutProgress, at - m_lastProblem);
            m_stepsWithoutProgress = 0;
        }
        if (!m_boxText[0].isEmpty() || !m_boxText[1].isEmpty())
            fail("the answer boxes are not empty at a new question");
        if (m_hintShown || m_ringShown[0] || m_ringShown[1])
            fail("the hint or a ring still shows at a new question");

        // Digits only, with no sign, spaces or leading zero.
        static const QRegularExpression plainNumber(QStringLiteral("^[1-9][0-9]*$"));
        const CourseRange& range = courseRanges[m_course - 1];
        const int dividend = m_shownDividend.toInt();
        const int divisor = m_shownDivisor.toInt();
        if (!plainNumber.match(m_shownDividend).hasMatch() || !plainNumber.match(m_shownDivisor).hasMatch()
            || dividend < range.dividendMin || dividend > range.dividendMax || divisor < range.divisorMin
            || divisor > range.divisorMax || dividend / divisor > range.quotientMax
            || (dividend % divisor != 0) != range.remainderLeft) {
            fail("problem " + m_shownDividend.toStdString() + " ÷ " + m_shownDivisor.toStdString()
                + " is outside the course");
        }
        // A divisor that is not positive gives -1, which avoids dividing by zero; the failure was
        // already reported above.
        m_quotient = divisor > 0 ? dividend / divisor : -1;
        m_remainder = divisor > 0 ? dividend % divisor : -1;
        m_asked = true;
        m_judgedRight.reset();
        m_lastProblem = at;
    }

    static bool answers(Command command, Reaction reaction)
    {
        switch (reaction) {
        case Reaction::Right:
        case Reaction::Wrong:
            return command == Command::Answer || command == Command::EnterInQuotient
                || command == Command::EnterInRemainder;
        case Reaction::Hint: return command == Command::Hint;
        case Reaction::Ending: return command == Command::End;
        }
        return false;
    }

    // Every reaction answers a command given at that moment; a command given
    // while the drill surely reacts is dropped, one given while it surely
    // waits is answered.
    void matchCommands(const std::vector<std::pair<qint64, Reaction>>& reactions)
    {
        // Walks the commands and the reactions together, both in time order, pairing a command
        // with a reaction at exactly the same millisecond.
        auto reaction = reactions.begin();
        for (const auto& [at, command] : m_commands) {
            // Reactions earlier than the command match no command at all.
            for (; reaction != reactions.end() && reaction->first < at; ++reaction) {
                fail("a reaction at " + std::to_string(reaction->first) + " ms to no command");
                m_lastReaction = reaction->first;
            }
            const bool answered = reaction != reactions.end() && reaction->first == at;
            // Quiet is measured from the later of the last reaction and the drill start. With a
            // reaction at 10000, a command at 10300 (300 ms) must be dropped, and one at 13100
            // (3100 ms) answered.
            const qint64 quiet = at - std::max(m_lastReaction.value_or(m_drillStart), m_drillStart);
            if (answered) {
                if (!answers(command, reaction->second))
                    fail("a command answered by the wrong reaction");
                ++m_tally.counted;
                m_lastReaction = at;
                ++reaction;
            } else {
                ++m_tally.dropped;
            }
            if (quiet >= surelyWaiting && !answered)
                fail("a command after " + std::to_string(quiet) + " ms of quiet went unanswered");
            if (quiet < surelyBusy && answered)
                fail("a command " + std::to_string(quiet) + " ms into a reaction counted");
        }
        // Reactions left after the last command also answer nothing.
        for (; reaction != reactions.end(); ++reaction) {
            fail("a reaction at " + std::to_string(reaction->first) + " ms to no command");
            m_lastReaction = reaction->first;
        }
        m_commands.clear();
    }

    static constexpr int maxFailures = 10;

    const int m_target;
    const int m_warmUp;
    VirtualTime m_time;
    // The drill window's single instance, reused by every drill.
    MainGamen& m_window = MainGamen::instance();
    // Only declared: for the soak's lifetime it stands in for the program's random source, giving
    // the same seeded problems on every run.
    ScriptedRandom m_problems{ScriptedRandom::Seeded, 20240611};
    Rng m_rng{611};
    Tally m_tally;
    int m_failures = 0;
    int m_generation = 0;
    bool m_childDone = false;
    bool m_stalled = false;
    double m_realSeconds = 0;
    ResidentSet m_warmRss;
    ResidentSet m_endRss;

    qint16 m_course = 0;
    qint64 m_drillStart = 0;
    std::optional<qint64> m_lastReaction;
    qint64 m_lastProblem = 0;
    std::vector<std::pair<qint64, Command>> m_commands;
    // What the trace last showed in each box.
    std::array<QString, 2> m_boxText;
    std::array<Entry, 2> m_typed;
    bool m_hintShown = false;
    std::array<bool, 2> m_ringShown{};
    // When the current problem's right verdict appeared, if it has yet.
    std::optional<qint64> m_judgedRight;
    bool m_asked = false;
    bool m_ending = false;
    QString m_shownDividend, m_shownDivisor;
    // -1 matches no time, so a question before any dividend is drawn fails.
    qint64 m_drawnAt = -1;
    int m_quotient = 0, m_remainder = 0;
    int m_stepsWithoutProgress = 0;
    bool m_forceRight = false;
};

TEST(DrillSoak, ProblemsAcrossTheCoursesWithRandomEntriesAndCommandsAtAnyMoment)
{
    const int target = problemsToSolve();
    Soak soak(target);
    soak.run();
    soak.report();

    // A stall means the drill waited for input while the child kept going.
    EXPECT_FALSE(soak.stalled());
    EXPECT_GE(soak.tally().total(), target);
    // A soak this long meets every course, several drills, and commands the busy drill drops.
    if (target >= 1000) {
        for (int course = 1; course <= 3; ++course)
            EXPECT_GT(soak.tally().solved[course], 0) << "course " << course;
        EXPECT_GT(soak.tally().drills, 3) << "the end command ended drills and new ones began";
        EXPECT_GT(soak.tally().dropped, 0);
    }
    // Fatal: without a warm-up reading, the memory check below would compare against zero.
    ASSERT_GT(soak.warmRss().bytes, 0) << "the resident set was taken after the warm-up";
    if (residentSetIsTheProgramsOwn) {
        EXPECT_LT(soak.endRss().bytes - soak.warmRss().bytes, maxGrowthBytes);
    }
}

} // namespace
