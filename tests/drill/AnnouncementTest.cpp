// What a screen reader is told on the drill window: each sentence of the
// mascot once, as a notification of its own, in words a speech engine reads,
// and still readable after newer sentences and after the window is gone.

#include "app/Aloud.h"
#include "drill/DrillDriver.h"
#include "drill/HintText.h"
#include "toolkit/Seams.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>
#include <utility>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// The notifications on a window, in the order they were made: their
// accessible ids and their words.
std::vector<std::pair<QAccessible::Id, QString>> notices(QWidget* window)
{
    std::vector<std::pair<QAccessible::Id, QString>> found;
    for (QObject* child : window->children()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(child);
        if (iface && iface->role() == QAccessible::Notification)
            found.emplace_back(QAccessible::uniqueId(iface), iface->text(QAccessible::Name));
    }
    return found;
}

class Announcements : public DrillTest {
protected:
    bool m_listening = true;
    StandIn<const bool> m_listeningInUse{seams::assistiveTechnology, &m_listening};
};

TEST_F(Announcements, EachSentenceOnceInWordsAndStillReadableAfterTheWindowIsGone)
{
    prepare(2, {FiftyEightByNine, TwentySevenByFive});
    QWidget* focusBefore = nullptr;
    QWidget* focusAfter = nullptr;
    time.at(800, [&] { typeText(window.syou(0), "6"); });
    time.at(900, [&] { typeText(window.syou(1), "3"); });
    time.at(1000, [&] { pressKey(window.syou(1).widget(), Qt::Key_Return); });
    time.at(950, [&] { focusBefore = window.widget()->focusWidget(); });
    time.at(1960, [&] { focusAfter = window.widget()->focusWidget(); });
    // The same wrong answer again.
    time.at(2000, [&] { pressKey(window.syou(1).widget(), Qt::Key_Return); });
    time.at(3000, [&] { click(window.Command2); });
    time.at(3800, [&] {
        pressKey(window.syou(1).widget(), Qt::Key_Backspace);
        typeText(window.syou(1), "4");
    });
    time.at(3900, [&] { pressKey(window.syou(1).widget(), Qt::Key_Return); });
    time.at(6500, [&] { click(window.Command3); });

    EXPECT_FALSE(runDrill().has_value()) << "the end command ends the drill";
    const auto made = notices(window.widget());
    window.Unload();

    const QString hint = HintText(2, 58, 9, u"6", u"3");
    const QStringList expected = {
        QStringLiteral("58 わる 9 は？ キーボードでこたえてね。"),
        QStringLiteral("ちがうよ。もういちど！"),
        QStringLiteral("ちがうよ。もういちど！"),
        QStringLiteral("ヒントだよ。 くく9のだんのなかで、58をこえない、いちばんおおきなかずはなにかな？ "
                       "そのかずを、58からひいたかずが、あまりだよ。"),
        QStringLiteral("そうです！よくできました。"),
        QStringLiteral("27 わる 5 は？ キーボードでこたえてね。"),
        QStringLiteral("おわりにします。"),
    };
    QStringList announced, readLater;
    int hiddenWithTheWindow = 0;
    for (const auto& [id, words] : made) {
        announced << words;
        QAccessibleInterface* iface = QAccessible::accessibleInterface(id);
        readLater << (iface ? iface->text(QAccessible::Name) : QStringLiteral("(gone)"));
        hiddenWithTheWindow += iface && iface->state().invisible;
    }
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(readLater, expected) << "a newer sentence or the window's end takes no sentence away";
    // A reader that has not yet come to a sentence drops it for the news that
    // it stopped showing.
    EXPECT_EQ(hiddenWithTheWindow, 0) << "a sentence stays showing when its window hides";
    EXPECT_TRUE(focusBefore != nullptr && focusAfter == focusBefore) << "an announcement leaves the focus where it was";
    EXPECT_EQ(Aloud(DrillSays::Hint + QLatin1Char(' ') + hint), expected[3]);
}

TEST_F(Announcements, NothingIsMadeWhileNoAssistiveTechnologyListens)
{
    m_listening = false;
    prepare(1, {TwentyEightBySeven});
    time.at(800, [&] { click(window.Command3); });
    runDrill();
    EXPECT_TRUE(notices(window.widget()).empty());
}

} // namespace
