#include "drill/MascotAnimation.h"

#include "app/FuwaPomu.h"
#include "drill/MainGamen.h"

namespace fuwapomu {

namespace {
// Seven pictures, closed mouth first and last, each held for one pause.
constexpr int Steps = 7;
constexpr quint32 StepMs = 100;

void animate(int closedFrame, int openFrame)
{
    MainGamen& window = MainGamen::instance();
    qint16 mouthClosed = False;
    for (int step = 0; step < Steps; ++step) {
        mouthClosed = mouthClosed != False ? False : True;
        window.Image1.setPicture(window.Image2(mouthClosed != False ? closedFrame : openFrame).picture());
        Pause(StepMs);
    }
}
} // namespace

void AnimateMascotTalk() { animate(2, 3); }

void AnimateMascotHint() { animate(0, 1); }

} // namespace fuwapomu
