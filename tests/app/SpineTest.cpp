// The waits and placing every window relies on.

#include "app/FuwaPomu.h"
#include "app/Startup.h"
#include "support/Harness.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <memory>

#include <gtest/gtest.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

TEST(CentreOnScreen, HalvesTheRoundedDifference)
{
    struct Case {
        float difference;
        qint32 position;
    };
    // Odd differences lose the half twip; .5 differences round to even first.
    const Case cases[] = {{640, 320}, {641, 320}, {-3, -1}, {2.5f, 1}, {3.5f, 2}, {0, 0}, {-641, -320}};
    // Each case adds its difference to 10000; for -641 the half, -320.5, becomes -320, and 3.5
    // first rounds to 4, which halves to 2.
    for (const Case& c : cases)
        EXPECT_EQ(CentredPosition(10000.0f + c.difference, 10000.0f), c.position) << c.difference;
}

TEST(Pause, ProcessesEventsBeforeAndAfterItsSleep)
{
    VirtualTime time;
    Pause(100);
    // pumps() lists the virtual times at which events were processed: once before the 100 of sleep
    // and once after it.
    EXPECT_EQ(time.clock.pumps(), (std::vector<qint64>{0, 100}));
    EXPECT_EQ(time.now(), 100);
}

TEST(WaitTicks, SleepsFirstThenProcessesEventsAfterEachTick)
{
    VirtualTime time;
    WaitTicks(5);
    // Five ticks of 50 each, with no processing at time 0, before the first sleep.
    EXPECT_EQ(time.clock.pumps(), (std::vector<qint64>{50, 100, 150, 200, 250}));
    EXPECT_EQ(time.now(), 250);
}

TEST(WaitTicks, InputDuringATickIsHandledAtTheEndOfThatTick)
{
    VirtualTime time;
    qint64 handledAt = -1;
    time.at(120, [&] { handledAt = time.now(); });
    WaitTicks(5);
    // Input at 120 falls within the third tick, from 100 to 150, so it waits for that tick's end.
    EXPECT_EQ(handledAt, 150);
}

TEST(QtTexts, TheAnswerBoxMenuIsJapaneseWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installQtTranslations();
    QLineEdit box;
    box.setText(QStringLiteral("12"));
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    ASSERT_GE(texts.size(), 6);
    for (const QString& text : texts) {
        bool japanese = false;
        for (QChar c : text)
            japanese = japanese || (c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF);
        EXPECT_TRUE(japanese) << qPrintable(text);
    }
}
