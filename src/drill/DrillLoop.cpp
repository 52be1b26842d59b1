/*
 * Runs the drill on the window that ShowDrillScreen loads, centres and shows. RunDrill loops over
 * problems: it draws one for CourseNo, writes it into the kazu labels, announces it and has the
 * mascot ask, then waits for a command. The window's handlers only set ButtonCode; this loop reads
 * the answer boxes and calls ReactCorrect, ReactWrong or ShowHint. The loop's state is shared
 * through globals: KeepPlaying ends the whole drill, ProblemDone ends the current problem, and
 * ButtonCode carries each command.
 */
#include "drill/DrillLoop.h"

#include "app/Aloud.h"
#include "app/FuwaPomu.h"
#include "drill/Courses.h"
#include "drill/HintText.h"
#include "drill/MainGamen.h"
#include "drill/MascotAnimation.h"
#include "drill/Problem.h"
#include "drill/Random.h"
#include "toolkit/Accessible.h"
#include "toolkit/Runtime.h"

namespace fuwapomu {

namespace {
// Whether the chosen course asks for a remainder too.
bool courseHasRemainder() { return courseNumbered(CourseNo).hasRemainder; }

// Tells a screen reader what the mascot has just said on the drill window.
void announce(const QString& words) { Announce(MainGamen::instance().widget(), words); }
} // namespace

void ShowDrillScreen()
{
    MainGamen& window = MainGamen::instance();
    window.Load();
    CentreOnScreen(window);
    // In a course without a remainder, the remainder label and its box are hidden, and RunDrill
    // never reads that box.
    if (!courseHasRemainder()) {
        window.Label3.setVisible(false);
        window.syou(1).setVisible(false);
    }
    window.Show();
}

void RunDrill()
{
    MainGamen& window = MainGamen::instance();
    qint16 Dividend = 0, Divisor = 0, QuotientAnswer = 0, RemainderAnswer = 0;
    // Each pass is one problem; only the End command clears KeepPlaying.
    while (KeepPlaying != False) {
        ProblemDone = False;
        DrawProblem(ProgramRandom(), CourseNo, Dividend, Divisor);
        const bool hasRemainder = courseHasRemainder();
        // With no remainder box, CheckAnswer is given a remainder of 0 for every answer.
        if (!hasRemainder)
            RemainderAnswer = 0;
        window.kazu(0).setCaption(QString::number(Dividend));
        window.kazu(1).setCaption(QString::number(Divisor));
        window.syou(0).SetFocus();
        window.PiPiSerif.setCaption(DrillSays::Asking);
        // The numbers and the division sign are separate labels, and the
        // sign is not spoken: the problem is told in words with the question.
        announce(ProblemAloud(Dividend, Divisor) + QLatin1Char(' ') + Aloud(DrillSays::Asking));
        AnimateMascotTalk();

        while (ProblemDone == False) {
            // A command given while the mascot talked or the program paused is wiped here.
            ButtonCode = ButtonCodes::None;
            // Returns once a handler has set ButtonCode to Answer, Hint or End.
            WaitUntil([] { return ButtonCode != ButtonCodes::None; });

            // Both boxes are read on every command, not only on Answer, so the values always match
            // what is on screen.
            if (hasRemainder)
                RemainderAnswer = EntryAnswer(window.syou(1).Text());
            QuotientAnswer = EntryAnswer(window.syou(0).Text());
            switch (ButtonCode) {
            case ButtonCodes::Answer:
                // On a right answer the boxes are cleared so the next problem starts empty. On a
                // wrong one they keep the child's entry to be corrected, and the same problem
                // waits for another command.
                if (CheckAnswer(Dividend, Divisor, QuotientAnswer, RemainderAnswer)) {
                    ReactCorrect();
                    ProblemDone = True;
                    window.PiPihint.setVisible(false);
                    WaitTicks(TicksAfterRightAnswer);
                    window.syou(0).setText(QString());
                    window.syou(1).setText(QString());
                } else {
                    ReactWrong();
                    WaitTicks(TicksAfterWrongAnswer);
                }
                break;
            case ButtonCodes::Hint:
                ShowHint(Dividend, Divisor);
                // Clicking the hint button takes the focus, so it goes back to the quotient box
                // for typing.
                window.syou(0).SetFocus();
                break;
            // Setting ProblemDone leaves the inner loop, and clearing KeepPlaying then ends the
            // outer one.
            case ButtonCodes::End:
                window.PiPiSerif.setCaption(DrillSays::Ending);
                announce(Aloud(DrillSays::Ending));
                ProblemDone = True;
                AnimateMascotTalk();
                KeepPlaying = False;
                break;
            }
        }
    }
}

void ReactWrong()
{
    MainGamen::instance().PiPiSerif.setCaption(DrillSays::Wrong);
    announce(Aloud(DrillSays::Wrong));
    AnimateMascotTalk();
}

void ReactCorrect()
{
    MainGamen& window = MainGamen::instance();
    // The rings start hidden, so the 5 toggles end with them visible: on, off, on, off, on. The
    // ring for the remainder blinks only in courses that have one.
    for (int i = 0; i < RingBlinks; ++i) {
        window.Shape2(0).setVisible(!window.Shape2(0).Visible());
        if (courseHasRemainder())
            window.Shape2(1).setVisible(!window.Shape2(1).Visible());
        Pause(RingBlinkMs);
    }
    window.PiPiSerif.setCaption(DrillSays::Right);
    announce(Aloud(DrillSays::Right));
    AnimateMascotTalk();
    // Both rings are hidden after the praise, whatever the blinking left, so the next problem
    // starts without them.
    window.Shape2(0).setVisible(false);
    window.Shape2(1).setVisible(false);
}

void ShowHint(qint16 Dividend, qint16 Divisor)
{
    MainGamen& window = MainGamen::instance();
    window.PiPiSerif.setCaption(DrillSays::Hint);
    // The hint is given what the child has typed so far, which course 3's hint uses.
    window.PiPihint.setCaption(HintText(CourseNo, Dividend, Divisor, window.syou(0).Text(), window.syou(1).Text()));
    window.PiPihint.setVisible(true);
    announce(Aloud(DrillSays::Hint + QLatin1Char(' ') + window.PiPihint.Caption()));
    AnimateMascotHint();
}

} // namespace fuwapomu
