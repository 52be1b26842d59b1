// The real program on a real X server with a window manager, driven by real
// mouse clicks, typed keys and the window manager's close request, and judged
// by what the screen shows. Real time: the demo alone takes six seconds.
#include "ProgramScreens.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

namespace fuwapomu::e2e {
namespace {

enum class Verdict { Right, Wrong, NoReaction };
enum class AnswerBy { EnterKey, AnswerButton };

void PrintTo(Verdict v, std::ostream* out)
{
    switch (v) {
    case Verdict::Right: *out << "right"; break;
    case Verdict::Wrong: *out << "wrong"; break;
    case Verdict::NoReaction: *out << "no reaction"; break;
    }
}

// The drill window as the child sees it.
class DrillOnScreen {
public:
    DrillOnScreen(ProgramScreens& screens, const ManagedWindow& window)
        : m_screens(screens), m_x(screens.x()), m_on(window, screens.x().scaleFactor())
    {
    }

    const OnScreen& on() const { return m_on; }
    QImage settle() { return m_screens.settle(m_on, {drill::Mascot(), drill::Speech(), drill::HintArea()}); }
    QImage speech(const QImage& shot) const { return shot.copy(m_on.rect(drill::Speech())); }
    // The mascot inside her frame, below where the rings overlap it.
    QImage mascot(const QImage& shot) const
    {
        const QRect frame = m_on.rect(drill::Mascot());
        return shot.copy(frame.adjusted(0, frame.height() / 10, 0, 0));
    }
    bool ringShown(const QImage& shot) const
    {
        // The left arc of the ring around the quotient box.
        const QRect arc = m_on.rect({3720, 960, 150, 375});
        int red = 0;
        for (int y = arc.top(); y <= arc.bottom(); ++y)
            for (int x = arc.left(); x <= arc.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
                    ++red;
            }
        return red >= 10;
    }
    bool hintShown(const QImage& shot) const { return darkPixels(shot, m_on.rect(drill::HintArea())) > 200; }
    // A typed number; an empty box shows at most its text cursor.
    bool quotientHoldsText(const QImage& shot) const { return darkColumns(shot, quotientInside()) >= 8; }
    bool quotientEmpty(const QImage& shot) const { return darkColumns(shot, quotientInside()) <= 3; }
    // The box inside its sunken border, whose inner line is dark all round.
    QRect quotientInside() const
    {
        const int border = 3 * m_x.scaleFactor();
        return m_on.rect(drill::Quotient()).adjusted(border, border, -border, -border);
    }
    // A number too wide for its label must not spill onto a second line,
    // whose top would show below the first as a stray stroke.
    bool numbersOnOneLine(const QImage& shot) const
    {
        for (const TwipRect& number : {drill::Dividend(), drill::Divisor()}) {
            const TwipRect belowFirstLine{number.left, number.top + 600, number.width, number.height - 600};
            if (differingPixels(shot, m_on.rect(belowFirstLine), drill::Back(), 40) != 0)
                return false;
        }
        return true;
    }
    bool remainderColumnShown(const QImage& shot) const
    {
        return shot.pixel(m_on.centre(drill::Remainder())) == qRgb(255, 255, 255);
    }

    void click(const TwipRect& control) { m_x.click(m_on.centre(control)); }

    // Enters a quotient and answers; tells how the program took it: the red
    // ring comes up at once for a right answer, the mascot starts to talk
    // for a wrong one. A command given while the program is still busy is
    // dropped without a sign, so one that shows no reaction is given again.
    Verdict answer(const QString& quotient, AnswerBy by)
    {
        Verdict v = answerOnce(quotient, by);
        for (int retry = 0; v == Verdict::NoReaction && retry < 2; ++retry)
            v = answerOnce(quotient, by);
        return v;
    }

    // Tries the quotients 1 to 9 of a course 1 problem until the rings say
    // one is right; gives it.
    int findRightQuotient(AnswerBy by)
    {
        for (int q = 1; q <= 9; ++q) {
            const Verdict v = answer(QString::number(q), by);
            if (v == Verdict::Right)
                return q;
            EXPECT_EQ(v, Verdict::Wrong) << "answer " << q;
            settle();
        }
        return 0;
    }

private:
    Verdict answerOnce(const QString& quotient, AnswerBy by)
    {
        const QImage before = m_x.screenshot();
        if (by == AnswerBy::AnswerButton)
            click(drill::Quotient());
        m_x.key(QStringLiteral("ctrl+a"));
        m_x.type(quotient);
        if (by == AnswerBy::EnterKey)
            m_x.key(QStringLiteral("Return"));
        else
            click(drill::Answer());
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(10000)) { // generous: the machine may be busy
            const QImage shot = m_x.screenshot();
            if (ringShown(shot))
                return Verdict::Right;
            if (mascot(shot) != mascot(before))
                return Verdict::Wrong;
            QThread::msleep(30);
        }
        return Verdict::NoReaction;
    }

    ProgramScreens& m_screens;
    XSession& m_x;
    OnScreen m_on;
};

// After a right answer: the praise with the answer inside the rings, then the
// rings go out, the hint area and the boxes are emptied and the next problem
// is asked with the same sentence as the first.
void expectPraiseThenNextProblem(
    XSession& x, DrillOnScreen& drill, const QImage& wrongSpeech, const QImage& askingSpeech)
{
    QImage shot;
    x.waitUntil(QStringLiteral("the mascot praises with the rings shown"), [&] {
        shot = x.screenshot();
        return drill.ringShown(shot) && drill.speech(shot) != wrongSpeech;
    });
    x.keep(shot, QStringLiteral("praise"));
    EXPECT_TRUE(drill.quotientHoldsText(shot)) << "the answer stays inside the rings during the praise";

    x.waitUntil(QStringLiteral("the next problem is asked"), [&] {
        shot = x.screenshot();
        return !drill.ringShown(shot) && drill.quotientEmpty(shot) && drill.speech(shot) == askingSpeech;
    });
    EXPECT_FALSE(drill.hintShown(shot)) << "the hint area is hidden after a right answer";
    drill.settle();
}

TEST(ProgramOnX, CourseByKeyboardAnswersByEnterAndButtonHintAndDrillCloseBox)
{
    XSession x({});
    x.startProgram();
    ProgramScreens screens(x);
    screens.passDemo();

    const ManagedWindow selection = screens.awaitSelection();
    QImage shot = x.screenshot();
    x.keep(shot, QStringLiteral("selection"));
    EXPECT_EQ(failedProbes(shot, OnScreen(selection, 1), selection::Probes()), QString());

    // The focus starts on the first course button.
    x.key(QStringLiteral("Return"));
    DrillOnScreen drill(screens, screens.awaitDrill());
    shot = drill.settle();
    x.keep(shot, QStringLiteral("course-1-asks"));
    EXPECT_EQ(failedProbes(shot, drill.on(), drill::Probes()), QString());
    EXPECT_FALSE(drill.remainderColumnShown(shot)) << "course 1 has no remainder box";
    EXPECT_EQ(pictureMismatch(shot, drill.on().rect(drill::Mascot()).topLeft() + QPoint(2, 2),
                  assetPicture(QStringLiteral("MainGamen.Image2-2.png")), drill::Back(), QRect(0, 0, 150, 150)),
        0)
        << "the mascot at rest with her mouth closed";
    EXPECT_FALSE(drill.hintShown(shot));
    const QImage askingSpeech = drill.speech(shot);

    drill.click(drill::Hint());
    x.waitUntil(QStringLiteral("the hint is shown under the bubble"), [&] {
        shot = x.screenshot();
        return drill.hintShown(shot);
    });
    EXPECT_NE(drill.speech(shot), askingSpeech) << "the mascot announces the hint";
    shot = drill.settle();
    x.keep(shot, QStringLiteral("hint"));
    const QImage hintSpeech = drill.speech(shot);

    // The focus is back in the quotient box: typed digits and Enter answer.
    // No course 1 quotient is 0.
    ASSERT_EQ(drill.answer(QStringLiteral("0"), AnswerBy::EnterKey), Verdict::Wrong);
    shot = drill.settle();
    x.keep(shot, QStringLiteral("wrong-by-enter"));
    const QImage wrongSpeech = drill.speech(shot);
    EXPECT_NE(wrongSpeech, askingSpeech);
    EXPECT_NE(wrongSpeech, hintSpeech);
    EXPECT_TRUE(drill.quotientHoldsText(shot)) << "a wrong answer stays in its box";
    EXPECT_TRUE(drill.hintShown(shot)) << "the hint stays through a wrong answer";
    EXPECT_FALSE(drill.ringShown(shot));

    EXPECT_NE(drill.findRightQuotient(AnswerBy::EnterKey), 0) << "one of the quotients 1 to 9 is right";
    expectPraiseThenNextProblem(x, drill, wrongSpeech, askingSpeech);
    x.keep(x.screenshot(), QStringLiteral("next-problem"));

    // The second problem by the mouse: a click into the box, digits, the answer button.
    ASSERT_EQ(drill.answer(QStringLiteral("0"), AnswerBy::AnswerButton), Verdict::Wrong);
    shot = drill.settle();
    x.keep(shot, QStringLiteral("wrong-by-button"));
    EXPECT_EQ(drill.speech(shot), wrongSpeech);
    EXPECT_TRUE(drill.quotientHoldsText(shot));
    EXPECT_NE(drill.findRightQuotient(AnswerBy::AnswerButton), 0) << "one of the quotients 1 to 9 is right";
    expectPraiseThenNextProblem(x, drill, wrongSpeech, askingSpeech);

    // The close box of the drill window ends the program at once, without a word.
    ASSERT_TRUE(x.programRunning());
    x.key(QStringLiteral("alt+F4"));
    const std::optional<int> status = x.waitForExit(3000);
    ASSERT_TRUE(status.has_value()) << "the program ends by itself after the close request\n"
                                    << x.programOutput().toStdString();
    EXPECT_EQ(*status, 0);
}

TEST(ProgramOnX, EachCourseByMouseBackThroughEndAndSelectionCloseBoxSaysGoodbye)
{
    XSession x({});
    x.startProgram();
    ProgramScreens screens(x);
    screens.passDemo();

    ManagedWindow selection = screens.awaitSelection();
    const OnScreen first(selection, 1);
    const QImage greeting = x.screenshot().copy(first.rect(selection::Speech()));
    const auto buttonsEnabled = [](const QImage& shot, const OnScreen& on) {
        for (int i = 0; i < 3; ++i)
            if (darkPixels(shot, on.rect(selection::Course(i))) < 50)
                return false;
        return true;
    };
    const auto buttonsDisabled = [](const QImage& shot, const OnScreen& on) {
        for (int i = 0; i < 3; ++i)
            if (darkPixels(shot, on.rect(selection::Course(i))) != 0)
                return false;
        return true;
    };

    std::vector<QImage> confirmations;
    for (const int button : {1, 2, 0}) {
        const OnScreen on(selection, 1);
        QImage shot = x.screenshot();
        EXPECT_TRUE(buttonsEnabled(shot, on)) << "course buttons enabled at the greeting";
        x.click(on.centre(selection::Course(button)));
        x.waitUntil(QStringLiteral("the choice is confirmed"), [&] {
            shot = x.screenshot();
            return buttonsDisabled(shot, on) && shot.copy(on.rect(selection::Speech())) != greeting;
        });
        x.keep(shot, QStringLiteral("confirm-course-%1").arg(button + 1));
        confirmations.push_back(
            screens.settle(on, {selection::Speech(), selection::Portrait()}).copy(on.rect(selection::Speech())));

        DrillOnScreen drill(screens, screens.awaitDrill());
        shot = drill.settle();
        x.keep(shot, QStringLiteral("drill-course-%1").arg(button + 1));
        EXPECT_EQ(drill.remainderColumnShown(shot), button != 0) << "course " << button + 1;
        EXPECT_TRUE(drill.numbersOnOneLine(shot))
            << "course " << button + 1 << ": a number spills onto a second line of its label";
        const QImage asking = drill.speech(shot);

        drill.click(drill::End());
        x.waitUntil(QStringLiteral("the mascot says she ends"), [&] {
            shot = x.screenshot();
            return drill.speech(shot) != asking;
        });
        x.keep(shot, QStringLiteral("end-course-%1").arg(button + 1));
        x.waitUntil(QStringLiteral("the drill window has gone"), [&] { return !x.window(DrillTitle()); });

        selection = screens.awaitSelection();
        shot = x.screenshot();
        x.keep(shot, QStringLiteral("selection-again"));
        EXPECT_EQ(shot.copy(OnScreen(selection, 1).rect(selection::Speech())), greeting) << "greeted again";
    }
    EXPECT_NE(confirmations[0], confirmations[1]) << "each course has its own confirmation";
    EXPECT_NE(confirmations[1], confirmations[2]);
    EXPECT_NE(confirmations[0], confirmations[2]);

    // The close box of the selection window: a goodbye, then the end.
    const OnScreen on(selection, 1);
    QElapsedTimer sinceClose;
    x.requestClose(selection);
    sinceClose.start();
    EXPECT_TRUE(x.programRunning()) << "the program says goodbye before it ends";
    QImage shot;
    x.waitUntil(
        QStringLiteral("the goodbye is shown"),
        [&] {
            shot = x.screenshot();
            return buttonsDisabled(shot, on) && shot.copy(on.rect(selection::Speech())) != greeting;
        },
        3000);
    x.keep(shot, QStringLiteral("goodbye"));
    for (const QImage& confirmation : confirmations)
        EXPECT_NE(shot.copy(on.rect(selection::Speech())), confirmation);
    const std::optional<int> status = x.waitForExit(5000);
    ASSERT_TRUE(status.has_value()) << x.programOutput().toStdString();
    EXPECT_EQ(*status, 0);
    // The goodbye's blinking and pause add up to 1300 ms.
    EXPECT_GE(sinceClose.elapsed(), 1000);
}

} // namespace
} // namespace fuwapomu::e2e
