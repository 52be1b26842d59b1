// The floor the program is measured against: a bare Qt Widgets window with
// one label. Built a second time with FUWAPOMU_FLOOR_JINGLE, it also plays the
// jingle through the program's own sound layer, so it follows whatever sound
// path the program has.
#include <QApplication>
#include <QLabel>

#ifdef FUWAPOMU_FLOOR_JINGLE
#include "toolkit/Sound.h"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("ふわりんぴ～ぴ / ぽむぽむ"));
    label.show();
#ifdef FUWAPOMU_FLOOR_JINGLE
    fuwapomu::sndPlaySound(QStringLiteral("TODEMO.WAV"), fuwapomu::SND_ASYNC);
#endif
    return app.exec();
}
