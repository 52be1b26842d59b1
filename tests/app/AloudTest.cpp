// Every sentence the program says reaches a screen reader in kana, digits and
// the punctuation a speech engine reads: no kanji (Debian's Japanese voice
// says "Chinese letter" for many), no division sign, no wave dash.

#include "app/Aloud.h"
#include "drill/Courses.h"
#include "drill/DrillLoop.h"
#include "drill/HintText.h"
#include "selection/SentakuGamen.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace fuwapomu;

namespace {

QStringList everySentence()
{
    QStringList all = {SelectionSays::Greeting, SelectionSays::Goodbye, DrillSays::Asking, DrillSays::Wrong,
        DrillSays::Right, DrillSays::Hint, DrillSays::Ending};
    for (const Course& course : Courses) {
        all << QString::fromUtf8(course.caption) + SelectionSays::ChoiceEnding;
        // Every hint the course gives: for course 3 the boxes choose it.
        for (const auto& [quotient, remainder] : {std::pair{u"", u"9"}, {u"", u"1"}, {u"53", u""}, {u"1", u""}})
            all << HintText(course.number, 376, 7, quotient, remainder) << HintText(course.number, 45, 8, quotient, remainder);
    }
    return all;
}

TEST(Aloud, EverySentenceComesOutInWordsASpeechEngineReads)
{
    // Kana, the long-vowel mark, digits, blanks and Japanese punctuation.
    static const QRegularExpression readable(QStringLiteral("^[\\x{3041}-\\x{309F}\\x{30A0}-\\x{30FF}0-9 、。！？]+$"));
    for (const QString& sentence : everySentence()) {
        const QString words = Aloud(sentence);
        EXPECT_TRUE(readable.match(words).hasMatch()) << sentence.toStdString() << " -> " << words.toStdString();
    }
}

TEST(Aloud, ReadsWordsNotSigns)
{
    EXPECT_EQ(ProblemAloud(45, 8), QStringLiteral("45 わる 8 は？"));
    EXPECT_EQ(Aloud(QStringLiteral("まず、37÷6の計算をしてみよう。")), QStringLiteral("まず、37 わる 6のけいさんをしてみよう。"));
    EXPECT_EQ(Aloud(QStringLiteral("ぴ～ぴ～")), QStringLiteral("ぴーぴー"));
    EXPECT_EQ(Aloud(QStringLiteral("一番大きな数は何かな？\r\nその数を")),
        QStringLiteral("いちばんおおきなかずはなにかな？ そのかずを"));
}

} // namespace
