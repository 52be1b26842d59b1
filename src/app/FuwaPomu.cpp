#include "app/FuwaPomu.h"

#include "demo/Demoform.h"
#include "drill/DrillLoop.h"
#include "drill/MainGamen.h"
#include "drill/Problem.h"
#include "drill/Random.h"
#include "selection/SentakuGamen.h"
#include "toolkit/Form.h"
#include "toolkit/Runtime.h"

#include <algorithm>
#include <cmath>

namespace fuwapomu {

qint16 CourseNo = 0;
qint16 ButtonCode = 0;
qint16 ProblemDone = 0;
qint16 KeepPlaying = 0;

void Pause(quint32 ms)
{
    DoEvents();
    Sleep(ms);
    DoEvents();
}

void WaitTicks(qint16 n)
{
    for (qint16 i = 0; i < n; ++i) {
        Sleep(TickMs);
        DoEvents();
    }
}

qint32 CentredPosition(float screenSize, float windowSize)
{
    const float difference = screenSize - windowSize;
    // Screens and windows are far smaller than 2^31 twips; nearbyint rounds
    // a half to the even neighbour in the default rounding mode.
    const auto whole = qint32(std::nearbyint(difference));
    return whole / 2;
}

void CentreOnScreen(Form& window)
{
    // A window larger than the screen keeps its title bar and close box on
    // the screen: its frame never starts above or left of the usable area.
    window.setLeft(
        std::max<double>(CentredPosition(float(ScreenWidth()), float(window.Width())), ScreenAvailableLeft()));
    window.setTop(
        std::max<double>(CentredPosition(float(ScreenHeight()), float(window.Height())), ScreenAvailableTop()));
}

void Main()
{
    Demoform& demo = Demoform::instance();
    SentakuGamen& selection = SentakuGamen::instance();
    MainGamen& drill = MainGamen::instance();

    // The whole demo runs inside its Load event, so Show returns when it is over.
    demo.Show();
    demo.Unload();
    for (;;) {
        selection.Show();
        CourseNo = 0;
        GreetOnSelection();
        // Sleeps in the event system until a course button's handler has run.
        WaitUntil([] { return CourseNo != 0; });
        selection.Unload();
        SeedRandom();
        ShowDrillScreen();
        KeepPlaying = True;
        RunDrill();
        drill.Unload();
    }
}

} // namespace fuwapomu
