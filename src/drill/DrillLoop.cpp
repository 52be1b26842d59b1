#include "drill/DrillLoop.h"

#include "app/FuwaPomu.h"
#include "drill/MainGamen.h"
#include "toolkit/Runtime.h"

namespace fuwapomu {

void ShowDrillScreen()
{
    MainGamen& window = MainGamen::instance();
    window.Load();
    CentreOnScreen(window);
    window.Show();
}

void RunDrill()
{
    MainGamen& window = MainGamen::instance();
    while (KeepPlaying != False) {
        ButtonCode = 0;
        WaitUntil([] { return ButtonCode != 0; });
        if (ButtonCode == 3) {
            window.PiPiSerif.setCaption(QStringLiteral("終わりにします。"));
            KeepPlaying = False;
        }
    }
}

} // namespace fuwapomu
