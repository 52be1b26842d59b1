// Reading the answer boxes decides whether a child's answer counts, so every way of
// typing a number (blanks, signs, fractions, full-width forms, absurd lengths) is pinned here.
#include "drill/Problem.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace fuwapomu {
namespace {

// Builds a QString from a null-terminated UTF-16 literal, so the cases can hold full-width digits,
// signs and ideographic spaces as they are written.
QString text(const char16_t* characters) { return QString::fromUtf16(characters); }

// Gives count copies of one character; the 1000-character and megabyte entries are built from it.
QString repeated(QChar character, qsizetype count) { return QString(count, character); }

// 1 << 20 is 1048576 characters, the length of each run in the megabyte test.
constexpr qsizetype megabyte = 1 << 20;

// One typed entry with the exact double EntryValue must return; name is only used to label the
// case in test output.
struct ValueCase {
    const char* name;
    const char16_t* entry;
    double value;
};

// gtest finds PrintTo through argument-dependent lookup, so a failing case is shown by its name
// rather than as raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class EntryValueReading : public testing::TestWithParam<ValueCase> { };

// EXPECT_EQ compares the doubles exactly, with no tolerance, so each case also pins how the
// decimal text rounds: "62.4" must give the same double as the literal 62.4.
TEST_P(EntryValueReading, GivesTheExactValue) { EXPECT_EQ(EntryValue(text(GetParam().entry)), GetParam().value); }

// Together the cases set these reading rules. Blanks, tabs and ideographic spaces are skipped
// anywhere before the number ends ("6 2" is 62, "6 . 2" is 6.2). One sign may come first, and a
// second sign ends reading, so "+-6" is 0. The first character that is not a digit, blank or first
// point ends reading, and no digits gives 0. A line feed is not a blank, so "6\n2" is 6.
// Exponents, "&H" and commas are not understood. Full-width forms count as ASCII ones. Long inputs
// round to nearest, ties to even: 9007199254740993 is 2^53+1 and goes to 2^53.
INSTANTIATE_TEST_SUITE_P(Drill, EntryValueReading,
    testing::Values(ValueCase{"Plain", u"62", 62}, ValueCase{"LeadingBlanks", u"   62", 62},
        ValueCase{"BlankAmongDigits", u"6 2", 62}, ValueCase{"Tabs", u"\t6\t2\t", 62},
        ValueCase{"TrailingLetters", u"62abc", 62}, ValueCase{"PlusSign", u"+62", 62},
        ValueCase{"MinusSign", u"-62", -62}, ValueCase{"BlanksAroundSign", u"  - 6 2", -62},
        ValueCase{"Fraction", u"62.4", 62.4}, ValueCase{"HalfBelow", u"61.5", 61.5},
        ValueCase{"HalfAbove", u"62.5", 62.5}, ValueCase{"AboveHalf", u"62.6", 62.6}, ValueCase{"PointZero", u"1.0", 1},
        ValueCase{"LeadingPoint", u".5", 0.5}, ValueCase{"TrailingPoint", u"5.", 5},
        ValueCase{"BlanksAroundPoint", u"6 . 2", 6.2}, ValueCase{"SecondPointStops", u"1.2.3", 1.2},
        ValueCase{"SignAfterDigitsStops", u"6-2", 6}, ValueCase{"SecondSignStops", u"+-6", 0},
        ValueCase{"ExponentNotRead", u"1e2", 1}, ValueCase{"CapitalExponentNotRead", u"2E3", 2},
        ValueCase{"HexPrefixNotRead", u"&H10", 0}, ValueCase{"CommaStops", u"1,000", 1},
        ValueCase{"LineFeedStops", u"6\n2", 6}, ValueCase{"LettersAlone", u"abc", 0},
        ValueCase{"LetterFirst", u"x62", 0}, ValueCase{"Empty", u"", 0}, ValueCase{"BlanksOnly", u"  \t ", 0},
        ValueCase{"LonePoint", u".", 0}, ValueCase{"LoneSign", u"-", 0}, ValueCase{"SignAndPoint", u"-.", 0},
        ValueCase{"ExactTenths", u"0.3", 0.3}, ValueCase{"ManyTenths", u"1234.5678", 1234.5678},
        ValueCase{"LongIntegerRounded", u"123456789012345678901234567890", 123456789012345678901234567890.0},
        ValueCase{"TieBetweenDoublesGoesEven", u"9007199254740993", 9007199254740992.0},
        ValueCase{"LongFractionRounded", u"0.1000000000000000055511151231257827", 0.1},
        ValueCase{"FullWidthDigits", u"６２", 62}, ValueCase{"FullWidthPoint", u"６１．５", 61.5},
        ValueCase{"FullWidthPlus", u"＋６２", 62}, ValueCase{"FullWidthMinus", u"－６２", -62},
        ValueCase{"IdeographicBlank", u"\u3000６\u3000２\u3000", 62}, ValueCase{"MixedWidths", u"6２.５", 62.5},
        ValueCase{"FullWidthLetterStops", u"６２ａ", 62}, ValueCase{"FullWidthExponentNotRead", u"１ｅ２", 1},
        ValueCase{"FullWidthSecondPointStops", u"1．2.3", 1.2}));

// One typed entry with the qint16 that EntryAnswer must give after rounding and clamping.
struct AnswerCase {
    const char* name;
    const char16_t* entry;
    qint16 answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class EntryAnswerRounding : public testing::TestWithParam<AnswerCase> { };

TEST_P(EntryAnswerRounding, GivesTheNearestIntegerHalfToEven)
{
    // EntryAnswer is expected to round the same reading that EntryValue makes, so entries that
    // read as 0 answer 0.
    EXPECT_EQ(EntryAnswer(text(GetParam().entry)), GetParam().answer);
}

// Halves go to the even neighbour: 61.5 and 62.5 both give 62, ±0.5 gives 0, 3.5 gives 4.
// 0.49999999999999994 is the largest double below 0.5 and must give 0; floor(x + 0.5) would give 1
// there, because the sum rounds up to 1.0. Results past -32768..32767 clamp to the nearer end.
// 32767.5 ties to the even 32768 and clamps to 32767, while -32768.5 ties straight to -32768.
INSTANTIATE_TEST_SUITE_P(Drill, EntryAnswerRounding,
    testing::Values(AnswerCase{"Blanks62", u"   62", 62}, AnswerCase{"Split62", u"6 2", 62},
        AnswerCase{"Letters62", u"62abc", 62}, AnswerCase{"Plus62", u"+62", 62}, AnswerCase{"Fraction62", u"62.4", 62},
        AnswerCase{"HalfUpToEven62", u"61.5", 62}, AnswerCase{"HalfDownToEven62", u"62.5", 62},
        AnswerCase{"AboveHalf63", u"62.6", 63}, AnswerCase{"Minus62", u"-62", -62},
        AnswerCase{"LettersAlone", u"abc", 0}, AnswerCase{"Empty", u"", 0}, AnswerCase{"LonePoint", u".", 0},
        AnswerCase{"HalfToZero", u"0.5", 0}, AnswerCase{"MinusHalfToZero", u"-0.5", 0},
        AnswerCase{"OneAndHalf", u"1.5", 2}, AnswerCase{"TwoAndHalf", u"2.5", 2}, AnswerCase{"ThreeAndHalf", u"3.5", 4},
        AnswerCase{"FourAndHalf", u"4.5", 4}, AnswerCase{"FiveAndHalf", u"5.5", 6},
        AnswerCase{"MinusOneAndHalf", u"-1.5", -2}, AnswerCase{"MinusTwoAndHalf", u"-2.5", -2},
        AnswerCase{"MinusAboveHalf", u"-2.6", -3}, AnswerCase{"MinusBelowHalf", u"-2.4", -2},
        AnswerCase{"JustBelowHalf", u"0.49999999999999994", 0},
        AnswerCase{"MinusJustBelowHalf", u"-0.49999999999999994", 0},
        AnswerCase{"JustAboveHalf", u"0.5000000000000001", 1}, AnswerCase{"FullWidth62", u"６２", 62},
        AnswerCase{"FullWidthHalf", u"６１．５", 62}, AnswerCase{"FullWidthMinus", u"－６２", -62},
        AnswerCase{"TopOfRange", u"32767", 32767}, AnswerCase{"HalfBelowTop", u"32766.5", 32766},
        AnswerCase{"BottomOfRange", u"-32768", -32768}, AnswerCase{"HalfAboveBottom", u"-32767.5", -32768},
        AnswerCase{"HalfBelowBottomIsEven", u"-32768.5", -32768}, AnswerCase{"HalfAboveTopClamps", u"32767.5", 32767},
        AnswerCase{"JustAboveTopClamps", u"32768", 32767}, AnswerCase{"JustBelowBottomClamps", u"-32769", -32768},
        AnswerCase{"SixDigitsClamp", u"100000", 32767}, AnswerCase{"NegativeFiveNinesClamp", u"-99999", -32768},
        AnswerCase{"TwentyDigitsAndHalfClamp", u"99999999999999999999.5", 32767}));

// A thousand nines overflow the double to infinity instead of failing, and EntryAnswer clamps
// ±infinity to the qint16 ends; full-width nines go the same way.
TEST(EntryExtremes, ThousandDigitsReadAsInfinityAndClamp)
{
    const QString nines = repeated(u'9', 1000);
    EXPECT_EQ(EntryValue(nines), std::numeric_limits<double>::infinity());
    EXPECT_EQ(EntryAnswer(nines), 32767);
    EXPECT_EQ(EntryValue(u'-' + nines), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(EntryAnswer(u'-' + nines), -32768);
    EXPECT_EQ(EntryAnswer(repeated(u'９', 1000)), 32767);
}

TEST(EntryExtremes, LongButFiniteNumbersReadExactly)
{
    EXPECT_EQ(EntryValue(u'1' + repeated(u'0', 308)), 1e308);
    // 0.444… with 1000 fours lies so close to 4/9 that it must round to the same double as the
    // correctly rounded division 4.0 / 9.0.
    EXPECT_EQ(EntryValue(text(u"0.") + repeated(u'4', 1000)), 4.0 / 9.0);
    // A thousand leading zeros do not change the value.
    EXPECT_EQ(EntryValue(repeated(u'0', 1000) + text(u"62.5")), 62.5);
    // 1e-320 is below the smallest normal double (about 2.2e-308), so reading must keep subnormal
    // results rather than flushing them to zero.
    EXPECT_EQ(EntryValue(text(u"0.") + repeated(u'0', 319) + u'1'), 1e-320);
    // 1e-401 is below even the smallest subnormal (about 4.9e-324), so it reads as 0.0 and answers
    // 0.
    EXPECT_EQ(EntryValue(text(u"0.") + repeated(u'0', 400) + u'1'), 0.0);
    EXPECT_EQ(EntryAnswer(text(u"0.") + repeated(u'0', 400) + u'1'), 0);
}

// Each run is 1048576 characters. Blanks, ideographic spaces or zeros before the digits, zeros
// after the point, and letters after the digits leave the value unchanged. Letters first stop
// reading at once, giving 0. A run of points gives 0 because the second point ends reading after a
// lone point.
TEST(EntryExtremes, MegabyteTextsAreRead)
{
    EXPECT_EQ(EntryValue(repeated(u'9', megabyte)), std::numeric_limits<double>::infinity());
    EXPECT_EQ(EntryAnswer(repeated(u'9', megabyte)), 32767);
    EXPECT_EQ(EntryValue(repeated(u'0', megabyte) + text(u"62")), 62);
    EXPECT_EQ(EntryValue(text(u"0.5") + repeated(u'0', megabyte)), 0.5);
    EXPECT_EQ(EntryValue(repeated(u' ', megabyte) + text(u"62")), 62);
    EXPECT_EQ(EntryValue(repeated(u'\u3000', megabyte) + text(u"６２")), 62);
    EXPECT_EQ(EntryValue(text(u"6 2") + repeated(u'x', megabyte)), 62);
    EXPECT_EQ(EntryValue(repeated(u'x', megabyte)), 0);
    EXPECT_EQ(EntryValue(repeated(u'x', megabyte) + text(u"62")), 0);
    EXPECT_EQ(EntryValue(repeated(u'.', megabyte)), 0);
    EXPECT_EQ(EntryAnswer(repeated(u'x', megabyte)), 0);
}

// Tries every dividend from 1 to 499 and every divisor from 1 to 10. An answer is right exactly
// when q·d + r rebuilds the dividend and 0 ≤ r < d. The expected value is computed in int after
// promotion, so products such as -32768 × 10 do not overflow here.
TEST(CheckAnswer, IsRightExactlyWhenQuotientAndRemainderRebuildTheDividend)
{
    const qint16 quotients[] = {-32768, -1, 0, 1, 2, 3, 9, 10, 49, 62, 108, 109, 110, 32767};
    for (int dividend = 1; dividend <= 499; ++dividend) {
        for (int divisor = 1; divisor <= 10; ++divisor) {
            for (const qint16 quotient : quotients) {
                // Remainder -1 and remainders equal to or above the divisor test both edges of 0 ≤
                // r < d.
                for (int remainder = -1; remainder <= 10; ++remainder) {
                    const bool right
                        = quotient * divisor + remainder == dividend && remainder >= 0 && remainder < divisor;
                    ASSERT_EQ(CheckAnswer(dividend, divisor, quotient, remainder), right)
                        << dividend << " / " << divisor << " answered " << quotient << " r " << remainder;
                }
                // The two values that clamping can produce are never accepted as a remainder,
                // whatever the quotient.
                ASSERT_FALSE(CheckAnswer(dividend, divisor, quotient, 32767));
                ASSERT_FALSE(CheckAnswer(dividend, divisor, quotient, -32768));
            }
        }
    }
}

// Box texts go through EntryAnswer before CheckAnswer, as typed answers do, so the cases judge the
// rounded entries.
struct JudgeCase {
    const char* name;
    qint16 dividend;
    qint16 divisor;
    const char16_t* quotient;
    const char16_t* remainder;
    bool right;
};

void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }

class TypedAnswerJudging : public testing::TestWithParam<JudgeCase> { };

TEST_P(TypedAnswerJudging, JudgesTheRoundedEntries)
{
    const JudgeCase& c = GetParam();
    EXPECT_EQ(
        CheckAnswer(c.dividend, c.divisor, EntryAnswer(text(c.quotient)), EntryAnswer(text(c.remainder))), c.right);
}

// 377 / 6 is 62 remainder 5. "62.4" and "5.4" round to 62 and 5 and pass, and "62.6" rounds to 63
// and fails. 157 / 4 is 39 remainder 1, so "1.4" passes as 1. In course 1, 28 / 7 leaves 0, and
// the empty remainder box reads 0, so that case passes.
INSTANTIATE_TEST_SUITE_P(Drill, TypedAnswerJudging,
    testing::Values(JudgeCase{"Right", 377, 6, u"62", u"5", true},
        JudgeCase{"EmptyRemainder", 377, 6, u"62", u"", false}, JudgeCase{"WrongRemainder", 377, 6, u"62", u"4", false},
        JudgeCase{"WrongQuotient", 377, 6, u"61", u"5", false},
        JudgeCase{"BlanksAndLetters", 377, 6, u" 6 2abc", u"\t5 ", true},
        JudgeCase{"PlusSign", 377, 6, u"+62", u"+5", true},
        JudgeCase{"FractionRoundsDown", 377, 6, u"62.4", u"5.4", true},
        JudgeCase{"HalfRoundsUpToEven", 377, 6, u"61.5", u"5", true},
        JudgeCase{"HalfRoundsDownToEven", 377, 6, u"62.5", u"5", true},
        JudgeCase{"AboveHalf", 377, 6, u"62.6", u"5", false}, JudgeCase{"MinusSign", 377, 6, u"-62", u"5", false},
        JudgeCase{"FullWidth", 377, 6, u"６２", u"５", true},
        JudgeCase{"FullWidthPointAndSign", 377, 6, u"＋６１．５", u"\u3000５", true},
        JudgeCase{"FullWidthMinus", 377, 6, u"－６２", u"５", false},
        JudgeCase{"SixDigitQuotient", 377, 6, u"100000", u"5", false},
        JudgeCase{"NegativeFiveNineRemainder", 377, 6, u"62", u"-99999", false},
        JudgeCase{"RemainderOnePointFour", 157, 4, u"39", u"1.4", true},
        JudgeCase{"Course1RemainderNotRead", 28, 7, u"4", u"", true}));

} // namespace
} // namespace fuwapomu
