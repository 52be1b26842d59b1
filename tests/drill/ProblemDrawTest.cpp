// The draw is fed exact r values through a scripted source, so every raw pair of a
// course can be walked and the accepted problems counted and bounded.
#include "drill/Problem.h"
#include "drill/Random.h"

#include "drill/Courses.h"
#include "drill/HintText.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fuwapomu {
namespace {

using test::RandomExhausted;
using test::ScriptedRandom;

using Pair = std::pair<int, int>;

// The largest float below 1 (1 − 2^-24) widened to double, and the largest double below 1 (1 −
// 2^-53). Both must land in the top cell of each range.
const double floatBelowOne = static_cast<double>(0.99999994f);
const double doubleBelowOne = std::nextafter(1.0, 0.0);

// The r values are handed to the draw in order, followed by the problem it must finally accept.
struct DrawCase {
    const char* name;
    qint16 course;
    std::vector<double> r;
    int dividend;
    int divisor;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawSequence : public testing::TestWithParam<DrawCase> { };

// Starting at -1 catches a draw that writes nothing. ScriptedRandom throws when asked for more
// values than it holds, and used() equal to size shows no value was left over.
TEST_P(DrawSequence, ConsumesAllValuesAndGivesTheProblem)
{
    const DrawCase& c = GetParam();
    ScriptedRandom source(c.r);
    qint16 dividend = -1;
    qint16 divisor = -1;
    ASSERT_NO_THROW(DrawProblem(source, c.course, dividend, divisor)) << "the draw asked for more r values";
    EXPECT_EQ(dividend, c.dividend);
    EXPECT_EQ(divisor, c.divisor);
    EXPECT_EQ(source.used(), c.r.size());
}

// Course 1 maps dividend = floor(r·81)+1 and divisor = floor(r·9)+1. 0.5, 0.3 gives 41/3 and 0.4,
// 0.8 gives 33/8, both rejected, then 0.34, 0.72 gives 28/7. Course 2 uses floor(r·90)+9: just
// below 1 gives 98/9, quotient 10, rejected, and 0.0 gives 9/1, no remainder, rejected. Course 3
// uses floor(r·490)+10 and floor(r·9)+2. 0.5, 0.0 gives 255/2, quotient 127, rejected, and 0.75,
// 0.5 gives 377/6. In course 2, 0.0, 0.5 gives 9/5, which shows the dividend is drawn first; the
// other order would give 54/1.
INSTANTIATE_TEST_SUITE_P(Drill, DrawSequence,
    testing::Values(DrawCase{"Course1Example", 1, {0.5, 0.3, 0.4, 0.8, 0.34, 0.72}, 28, 7},
        DrawCase{"Course2Example", 2, {0.95, 0.5, 0.55, 0.9}, 58, 9},
        DrawCase{"Course3Example", 3, {0.5, 0.0, 0.75, 0.5}, 377, 6},
        DrawCase{"Course1FloatBelowOne", 1, {floatBelowOne, floatBelowOne}, 81, 9},
        DrawCase{"Course1DoubleBelowOne", 1, {doubleBelowOne, doubleBelowOne}, 81, 9},
        DrawCase{"Course2FloatBelowOneRejected", 2, {floatBelowOne, floatBelowOne, 0.55, 0.9}, 58, 9},
        DrawCase{"Course2DoubleBelowOneRejected", 2, {doubleBelowOne, doubleBelowOne, 0.55, 0.9}, 58, 9},
        DrawCase{"Course3FloatBelowOne", 3, {floatBelowOne, floatBelowOne}, 499, 10},
        DrawCase{"Course3DoubleBelowOne", 3, {doubleBelowOne, doubleBelowOne}, 499, 10},
        DrawCase{"Course1Zero", 1, {0.0, 0.0}, 1, 1}, DrawCase{"Course2ZeroRejected", 2, {0.0, 0.0, 0.55, 0.9}, 58, 9},
        DrawCase{"Course3ZeroRejected", 3, {0.0, 0.0, 0.75, 0.5}, 377, 6},
        DrawCase{"DividendDrawnFirst", 2, {0.0, 0.5}, 9, 5},
        DrawCase{"RejectionDrawsBothAgain", 3, {0.5, 0.0, 0.0, 0.0, 0.75, 0.5}, 377, 6}));

// rawPairs counts every pair tried; accepted keeps, in walk order, each pair the draw accepted.
struct Walk {
    int rawPairs = 0;
    std::vector<Pair> accepted;
};

// Each r is the midpoint of a cell, (i+0.5)/span and (j+0.5)/9, so it lands away from floor edges.
// A rejected pair makes the draw ask for a third value, which throws RandomExhausted and is
// skipped. An accepted pair must have used exactly two values and must give i + dividendOffset and
// j + divisorOffset, which pins the floor(r·span)+offset mapping.
Walk walkAllRawPairs(qint16 course, int dividendSpan, int dividendOffset, int divisorOffset)
{
    Walk walk;
    for (int i = 0; i < dividendSpan; ++i) {
        for (int j = 0; j < 9; ++j) {
            ++walk.rawPairs;
            ScriptedRandom source({(i + 0.5) / dividendSpan, (j + 0.5) / 9});
            qint16 dividend = -1;
            qint16 divisor = -1;
            try {
                DrawProblem(source, course, dividend, divisor);
            } catch (const RandomExhausted&) {
                continue;
            }
            EXPECT_EQ(source.used(), 2u);
            EXPECT_EQ(dividend, i + dividendOffset) << "r1 = (" << i << " + 0.5) / " << dividendSpan;
            EXPECT_EQ(divisor, j + divisorOffset) << "r2 = (" << j << " + 0.5) / 9";
            walk.accepted.emplace_back(dividend, divisor);
        }
    }
    return walk;
}

struct CourseShape {
    qint16 course;
    int dividendSpan;
    int dividendOffset;
    int divisorOffset;
    int acceptedPairs;
    int rawPairs;
    int minDividend, maxDividend;
    int minDivisor, maxDivisor;
    int minQuotient, maxQuotient;
    int minRemainder, maxRemainder;
};

void PrintTo(const CourseShape& c, std::ostream* os) { *os << "Course" << c.course; }

// Raw pairs are span × 9: 81 × 9 = 729, 90 × 9 = 810, 490 × 9 = 4410. Of these, 81, 308 and 3168
// are accepted, with the min/max bounds of dividend, divisor, quotient and remainder listed per
// row.
const CourseShape courseShapes[] = {
    {1, 81, 1, 1, 81, 729, 1, 81, 1, 9, 1, 9, 0, 0},
    {2, 90, 9, 1, 308, 810, 9, 89, 2, 9, 1, 9, 1, 8},
    {3, 490, 10, 2, 3168, 4410, 10, 499, 2, 10, 1, 109, 1, 9},
};

class ExhaustiveWalk : public testing::TestWithParam<CourseShape> { };

TEST_P(ExhaustiveWalk, AcceptsTheExpectedShareWithinTheCourseRanges)
{
    const CourseShape& s = GetParam();
    const Walk walk = walkAllRawPairs(s.course, s.dividendSpan, s.dividendOffset, s.divisorOffset);
    EXPECT_EQ(walk.rawPairs, s.rawPairs);
    ASSERT_EQ(static_cast<int>(walk.accepted.size()), s.acceptedPairs);

    // Sets are ordered, so begin and rbegin give the smallest and largest value seen.
    std::set<int> dividends, divisors, quotients, remainders;
    for (const auto& [dividend, divisor] : walk.accepted) {
        dividends.insert(dividend);
        divisors.insert(divisor);
        quotients.insert(dividend / divisor);
        remainders.insert(dividend % divisor);
    }
    EXPECT_EQ(*dividends.begin(), s.minDividend);
    EXPECT_EQ(*dividends.rbegin(), s.maxDividend);
    EXPECT_EQ(*divisors.begin(), s.minDivisor);
    EXPECT_EQ(*divisors.rbegin(), s.maxDivisor);
    EXPECT_EQ(*quotients.begin(), s.minQuotient);
    EXPECT_EQ(*quotients.rbegin(), s.maxQuotient);
    EXPECT_EQ(*remainders.begin(), s.minRemainder);
    EXPECT_EQ(*remainders.rbegin(), s.maxRemainder);
}

INSTANTIATE_TEST_SUITE_P(Drill, ExhaustiveWalk, testing::ValuesIn(courseShapes));

// Course 1 accepts exactly the 81 pairs (divisor × quotient, divisor) for divisor and quotient
// from 1 to 9, that is, only exact divisions with quotient at most 9.
TEST(ExhaustiveWalkCourse1, YieldsExactlyTheTimesTableReadBackwards)
{
    const Walk walk = walkAllRawPairs(1, 81, 1, 1);
    std::set<Pair> expected;
    for (int divisor = 1; divisor <= 9; ++divisor)
        for (int quotient = 1; quotient <= 9; ++quotient)
            expected.emplace(divisor * quotient, divisor);
    const std::set<Pair> accepted(walk.accepted.begin(), walk.accepted.end());
    EXPECT_EQ(accepted, expected);
}

// Divisor 1 never appears because every dividend divides by 1. Divisor 9 keeps the 81 dividends
// 9..89 minus the nine multiples, giving 72. Divisor 2 needs a quotient of at most 9, so only 9,
// 11, …, 19 remain, giving 6.
TEST(ExhaustiveWalkCourse2, FavoursLargeDivisors)
{
    const Walk walk = walkAllRawPairs(2, 90, 9, 1);
    std::map<int, int> perDivisor;
    for (const auto& [dividend, divisor] : walk.accepted)
        ++perDivisor[divisor];
    EXPECT_EQ(perDivisor.count(1), 0u);
    EXPECT_EQ(perDivisor[9], 72);
    EXPECT_EQ(perDivisor[2], 6);
}

// For divisors 2 to 4 the largest dividend is 110·d − 1 (219, 329, 439); from 5 up it reaches the
// top of 499. Between 10 and 99 all quotients stay small, so a pair is accepted exactly when the
// division leaves a remainder.
TEST(ExhaustiveWalkCourse3, BoundsTheDividendByTheDivisor)
{
    const Walk walk = walkAllRawPairs(3, 490, 10, 2);
    const std::set<Pair> accepted(walk.accepted.begin(), walk.accepted.end());
    std::map<int, int> largestDividend;
    std::set<int> quotients;
    for (const auto& [dividend, divisor] : accepted) {
        largestDividend[divisor] = std::max(largestDividend[divisor], dividend);
        quotients.insert(dividend / divisor);
    }
    EXPECT_EQ(largestDividend[2], 219);
    EXPECT_EQ(largestDividend[3], 329);
    EXPECT_EQ(largestDividend[4], 439);
    for (int divisor = 5; divisor <= 10; ++divisor)
        EXPECT_EQ(largestDividend[divisor], 499) << "divisor " << divisor;
    EXPECT_EQ(quotients.size(), 109u) << "every quotient from 1 to 109 occurs";
    EXPECT_TRUE(accepted.count({219, 2}));
    EXPECT_TRUE(accepted.count({329, 3}));
    EXPECT_TRUE(accepted.count({439, 4}));
    for (int divisor = 2; divisor <= 10; ++divisor)
        for (int dividend = 10; dividend <= 99; ++dividend)
            EXPECT_EQ(accepted.count({dividend, divisor}) == 1, dividend % divisor != 0)
                << dividend << " / " << divisor;
}

// The top 53 of the 64 bits are scaled by 2^-53. All ones gives 1 − 2^-53, bit 63 alone gives 0.5,
// and bit 11, the lowest bit kept, gives 2^-53.
TEST(OwnGenerator, MapsRandomBitsBelowOne)
{
    EXPECT_EQ(randomUnit(0), 0.0);
    EXPECT_EQ(randomUnit(std::numeric_limits<quint64>::max()), doubleBelowOne);
    EXPECT_EQ(randomUnit(quint64{1} << 63), 0.5);
    EXPECT_EQ(randomUnit(quint64{1} << 11), 0x1.0p-53);
}

// Over 200000 draws every value lies in [0, 1), the mean is within 0.01 of 0.5, and each tenth
// holds 20000 ± 2000.
TEST(OwnGenerator, DrawsUniformlyInTheUnitInterval)
{
    SeedRandom();
    constexpr int draws = 200000;
    std::vector<int> tenths(10, 0);
    double sum = 0.0;
    for (int i = 0; i < draws; ++i) {
        const double r = NextRandom();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
        ++tenths[static_cast<int>(r * 10)];
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    for (int t = 0; t < 10; ++t)
        EXPECT_NEAR(tenths[t], draws / 10, draws / 100) << "tenth " << t;
}

// While a ScriptedRandom exists, NextRandom returns its values. After it is destroyed, NextRandom
// draws from the program generator again without throwing.
TEST(OwnGenerator, ComesBackWhenTheStandInGoes)
{
    {
        ScriptedRandom source({0.25});
        EXPECT_EQ(NextRandom(), 0.25);
    }
    for (int i = 0; i < 1000; ++i) {
        double r = -1.0;
        ASSERT_NO_THROW(r = NextRandom());
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

class OwnGeneratorDraw : public testing::TestWithParam<CourseShape> { };

// 5000 draws per course from ProgramRandom must stay inside the same bounds the exhaustive walk
// found.
TEST_P(OwnGeneratorDraw, StaysInsideTheCourse)
{
    const CourseShape& s = GetParam();
    SeedRandom();
    for (int i = 0; i < 5000; ++i) {
        qint16 dividend = -1;
        qint16 divisor = -1;
        DrawProblem(ProgramRandom(), s.course, dividend, divisor);
        ASSERT_GE(dividend, s.minDividend);
        ASSERT_LE(dividend, s.maxDividend);
        ASSERT_GE(divisor, s.minDivisor);
        ASSERT_LE(divisor, s.maxDivisor);
        ASSERT_GE(dividend / divisor, s.minQuotient);
        ASSERT_LE(dividend / divisor, s.maxQuotient);
        ASSERT_GE(dividend % divisor, s.minRemainder);
        ASSERT_LE(dividend % divisor, s.maxRemainder);
    }
}

INSTANTIATE_TEST_SUITE_P(Drill, OwnGeneratorDraw, testing::ValuesIn(courseShapes));

// A course is one row of the course table: walking every raw pair of each row,
// the draw keeps to that row's ranges and acceptance, whatever rows there are.
TEST(CourseTable, EveryCourseDrawsTheProblemsOfItsOwnRow)
{
    // Each row of Courses is walked with its own span and offsets. An accepted pair must match the
    // row's hasRemainder, and dividend / quotientScale / divisor must not exceed largestQuotient.
    for (const Course& course : Courses) {
        SCOPED_TRACE(testing::Message() << "course " << course.number);
        const Walk walk
            = walkAllRawPairs(course.number, course.dividendSpan, course.dividendOffset, course.divisorOffset);
        ASSERT_FALSE(walk.accepted.empty());
        for (const auto& [dividend, divisor] : walk.accepted) {
            EXPECT_EQ(dividend % divisor != 0, course.hasRemainder) << dividend << " / " << divisor;
            EXPECT_LE(dividend / course.quotientScale / divisor, course.largestQuotient)
                << dividend << " / " << divisor;
        }
    }
}

// Only the table's numbers can be chosen; any other is the program's own fault,
// and it must not be drilled as some other course in a release build.
TEST(CourseTableDeathTest, ANumberNoCourseHasEndsTheProgramInEveryBuild)
{
    qint16 highest = 0;
    for (const Course& course : Courses)
        highest = std::max(highest, course.number);
    // 0, -1 and one past the highest course number are each tried. EXPECT_DEATH runs the call in a
    // child process and requires it to die with a message matching "there is no course".
    for (const qint16 unknown : {qint16(0), qint16(-1), qint16(highest + 1)}) {
        SCOPED_TRACE(testing::Message() << "course " << unknown);
        ScriptedRandom source({0.5, 0.5, 0.5, 0.5});
        qint16 dividend = 0, divisor = 0;
        EXPECT_DEATH(DrawProblem(source, unknown, dividend, divisor), "there is no course");
        EXPECT_DEATH(HintText(unknown, 45, 8, u"", u""), "there is no course");
    }
}

} // namespace
} // namespace fuwapomu
