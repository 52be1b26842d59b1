// The hint sentences are shown to the child word for word, so each one is compared
// character for character, line break and full-width punctuation included.
#include "drill/HintText.h"

#include "drill/Problem.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace fuwapomu {
namespace {

// Builds a QString from a null-terminated UTF-16 literal so the full-width sentences can be
// written as they appear.
QString text(const char16_t* characters) { return QString::fromUtf16(characters); }

// Wraps HintText and converts the result to a UTF-8 std::string, so gtest shows a mismatch as
// readable text.
std::string hint(qint16 course, qint16 dividend, qint16 divisor, QStringView quotient, QStringView remainder)
{
    return HintText(course, dividend, divisor, quotient, remainder).toStdString();
}

// The three fixed course-3 sentences; every other course-3 hint is built from the problem's own
// digits.
const char16_t* const remainderRight = u"「あまり」はあっているよ。";
const char16_t* const remainderWrong = u"「あまり」がまちがってるよ。";
const char16_t* const tryLongDivision = u"わからなかったら、ひっ算をしてみよう。";

struct HintCase {
    const char* name;
    qint16 course;
    qint16 dividend;
    qint16 divisor;
    const char16_t* quotient;
    const char16_t* remainder;
    const char16_t* hint;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class HintComposition : public testing::TestWithParam<HintCase> { };

TEST_P(HintComposition, GivesTheSentence)
{
    const HintCase& c = GetParam();
    EXPECT_EQ(hint(c.course, c.dividend, c.divisor, text(c.quotient), text(c.remainder)), text(c.hint).toStdString());
}

// Courses 1 and 2 name the divisor's times table and the dividend, with a \r\n break between the
// two sentences. Course 3 is chosen in this order. If the remainder box reads exactly the true
// remainder, remainderRight comes. Otherwise, if the quotient box reads exactly the true quotient,
// remainderWrong comes. Otherwise, when dividend / 10 exceeds the divisor, the hint splits the
// dividend: 157 becomes 15÷4, then 7. When dividend / 10 is at most the divisor, tryLongDivision
// comes, as for 35 and 45 with 4. The boxes are compared unrounded, so "1.4" is wrong and "39.4"
// is not a quotient.
INSTANTIATE_TEST_SUITE_P(Drill, HintComposition,
    testing::Values(
        HintCase{"Course1", 1, 28, 4, u"", u"", u"九九4のだんを思い出してごらん。\r\n4に何をかけると28になるかな？"},
        HintCase{"Course2", 2, 29, 4, u"", u"",
            u"九九4のだんの中で、29をこえない、一番大きな数は何かな？\r\nその数を、29から引いた数が、あまりだよ。"},
        HintCase{"Course3BothEmpty", 3, 157, 4, u"", u"",
            u"まず、15÷4の計算をしてみよう。そのあまりと、7をくっつけた数を、また4でわるんだよ。"},
        HintCase{"Course3RemainderRightQuotientWrong", 3, 157, 4, u"38", u"1", remainderRight},
        HintCase{"Course3QuotientRightRemainderWrong", 3, 157, 4, u"39", u"2", remainderWrong},
        HintCase{"Course3SmallProblem", 3, 35, 4, u"", u"", tryLongDivision},
        HintCase{"Course3TensEqualDivisor", 3, 45, 4, u"", u"", tryLongDivision},
        HintCase{"Course3TensOneAboveDivisor", 3, 50, 4, u"", u"",
            u"まず、5÷4の計算をしてみよう。そのあまりと、0をくっつけた数を、また4でわるんだよ。"},
        HintCase{"Course3LastDigitZero", 3, 150, 4, u"", u"",
            u"まず、15÷4の計算をしてみよう。そのあまりと、0をくっつけた数を、また4でわるんだよ。"},
        HintCase{"Course3DivisorTen", 3, 499, 10, u"", u"",
            u"まず、49÷10の計算をしてみよう。そのあまりと、9をくっつけた数を、また10でわるんだよ。"},
        HintCase{"Course3BothRight", 3, 157, 4, u"39", u"1", remainderRight},
        HintCase{"Course3RemainderOnePointFour", 3, 157, 4, u"39", u"1.4", remainderWrong},
        HintCase{"Course3RemainderOnePointZero", 3, 157, 4, u"", u"1.0", remainderRight},
        HintCase{"Course3QuotientPointZero", 3, 157, 4, u"39.0", u"", remainderWrong},
        HintCase{"Course3QuotientFractionIsWrong", 3, 157, 4, u"39.4", u"",
            u"まず、15÷4の計算をしてみよう。そのあまりと、7をくっつけた数を、また4でわるんだよ。"},
        HintCase{"Course3QuotientHalfIsWrong", 3, 377, 6, u"61.5", u"",
            u"まず、37÷6の計算をしてみよう。そのあまりと、7をくっつけた数を、また6でわるんだよ。"},
        HintCase{"Course3BlanksAndLetters", 3, 157, 4, u"", u" 1 cm", remainderRight},
        HintCase{"Course3FullWidthRemainder", 3, 157, 4, u"", u"\u3000１．０", remainderRight},
        HintCase{"Course3FullWidthQuotient", 3, 157, 4, u"＋３９", u"２", remainderWrong},
        HintCase{"Course3FullWidthNegativeRemainder", 3, 157, 4, u"３９", u"－１", remainderWrong},
        HintCase{"Course3HugeRemainder", 3, 157, 4, u"39", u"100000000000000000000000000000", remainderWrong},
        HintCase{"Course3HugeQuotient", 3, 35, 4, u"100000000000000000000000000000", u"1e3", tryLongDivision}));

// A thousand nines read as ±infinity and match nothing. With quotient 39 right, remainderWrong
// comes; with both boxes negative, the split sentence for 157 comes.
TEST(HintComposition, Course3SurvivesEntriesBeyondEveryRange)
{
    const QString nines(1000, u'9');
    EXPECT_EQ(hint(3, 157, 4, u"39", nines), text(remainderWrong).toStdString());
    EXPECT_EQ(hint(3, 157, 4, u'-' + nines, u'-' + nines),
        text(u"まず、15÷4の計算をしてみよう。そのあまりと、7をくっつけた数を、また4でわるんだよ。").toStdString());
}

// CheckAnswer sees the rounded 1 and accepts "1.4", while the hint compares the exact 1.4 with 1
// and calls it wrong. "1.0" agrees in both.
TEST(HintComposition, RemainderOnePointFourIsRightForTheAnswerCheckOnly)
{
    EXPECT_TRUE(CheckAnswer(157, 4, EntryAnswer(u"39"), EntryAnswer(u"1.4")));
    EXPECT_EQ(hint(3, 157, 4, u"39", u"1.4"), text(remainderWrong).toStdString());
    EXPECT_TRUE(CheckAnswer(157, 4, EntryAnswer(u"39"), EntryAnswer(u"1.0")));
    EXPECT_EQ(hint(3, 157, 4, u"", u"1.0"), text(remainderRight).toStdString());
}

struct BoxContents {
    const char16_t* quotient;
    const char16_t* remainder;
};

// For courses 1 and 2, each box pair, even letters or out-of-range numbers, must give the same
// sentence as empty boxes.
TEST(HintComposition, Courses1And2IgnoreTheBoxes)
{
    const BoxContents boxes[] = {{u"7", u"0"}, {u"6", u"5"}, {u"abc", u"1.4"}, {u"７", u"１"}, {u"99999999", u"-1"}};
    for (const qint16 course : {1, 2}) {
        const std::string plain = hint(course, 29, 4, u"", u"");
        for (const BoxContents& box : boxes)
            EXPECT_EQ(hint(course, 29, 4, text(box.quotient), text(box.remainder)), plain)
                << "course " << course << " with " << text(box.quotient).toStdString() << " / "
                << text(box.remainder).toStdString();
    }
}

} // namespace
} // namespace fuwapomu
