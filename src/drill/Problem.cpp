// Draws division problems and turns answer-box text into numbers; the drill loop and
// the hint composer share this one reading so they never disagree about an entry.
#include "drill/Problem.h"

#include "drill/Courses.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace fuwapomu {

namespace {

// Keeps a drawn pair only if it leaves a remainder exactly when the course asks for one, and its
// quotient stays within largestQuotient once the dividend is first divided by quotientScale, all
// in integer division.
bool isAccepted(const Course& course, int dividend, int divisor)
{
    const bool leavesRemainder = dividend % divisor != 0;
    return leavesRemainder == course.hasRemainder
        && dividend / course.quotientScale / divisor <= course.largestQuotient;
}

// For next() in [0, 1) the result runs from offset to offset + span - 1; with span 9 and offset 1,
// a draw of 0.95 gives floor(8.55) + 1 = 9.
int drawWhole(RandomSource& source, int span, int offset)
{
    return static_cast<int>(std::floor(source.next() * span)) + offset;
}

// Turns full-width digits, point, plus, minus and the ideographic space into their ASCII forms, so
// full-width entries read like half-width ones.
char16_t toHalfWidth(char16_t c)
{
    if (c >= u'０' && c <= u'９')
        return static_cast<char16_t>(c - u'０' + u'0');
    switch (c) {
    case u'．': return u'.';
    case u'＋': return u'+';
    case u'－': return u'-';
    case u'\u3000': return u' ';
    default: return c;
    }
}

} // namespace

double randomUnit(quint64 bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

void DrawProblem(RandomSource& source, qint16 courseNo, qint16& Dividend, qint16& Divisor)
{
    const Course& drawn = courseNumbered(courseNo);
    for (;;) {
        const int dividend = drawWhole(source, drawn.dividendSpan, drawn.dividendOffset);
        const int divisor = drawWhole(source, DivisorSpan, drawn.divisorOffset);
        if (isAccepted(drawn, dividend, divisor)) {
            Dividend = static_cast<qint16>(dividend);
            Divisor = static_cast<qint16>(divisor);
            return;
        }
    }
}

// Reads the leading number of an entry. Blanks are skipped anywhere, even between digits. One sign
// may come before the first other character, and reading stops at the first character that is
// neither a digit nor the first point. So "１２あ" gives 12, "1 2" gives 12, and text with no digit
// gives 0.
double EntryValue(QStringView text)
{
    std::string number;
    bool negative = false;
    bool signAllowed = true;
    bool seenPoint = false;
    bool seenDigit = false;
    bool wholePartNonZero = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = toHalfWidth(text[i].unicode());
        if (c == u' ' || c == u'\t')
            continue;
        if (signAllowed && (c == u'+' || c == u'-')) {
            negative = c == u'-';
            signAllowed = false;
            continue;
        }
        signAllowed = false;
        const bool isDigit = c >= u'0' && c <= u'9';
        if (!isDigit && (c != u'.' || seenPoint))
            break;
        if (number.empty())
            number.reserve(static_cast<std::size_t>(text.size() - i));
        number.push_back(static_cast<char>(c));
        if (isDigit) {
            seenDigit = true;
            wholePartNonZero = wholePartNonZero || (!seenPoint && c != u'0');
        } else {
            seenPoint = true;
        }
    }
    if (!seenDigit)
        return 0.0;

    double magnitude = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    // from_chars reports out of range both for numbers too large and for ones too small to hold,
    // and a nonzero whole part tells them apart, giving infinity or zero.
    if (result.ec == std::errc::result_out_of_range)
        magnitude = wholePartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

qint16 EntryAnswer(QStringView text)
{
    const double value = EntryValue(text);
    // Entries beyond the 16-bit range clamp to its nearer end; no expected answer exceeds 109, so they stay wrong.
    if (value >= 32767.0)
        return 32767;
    if (value <= -32768.0)
        return -32768;

    const double magnitude = std::fabs(value);
    double whole = std::floor(magnitude);
    const double fraction = magnitude - whole;
    // Rounds half to even on the magnitude, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    const int rounded = static_cast<int>(whole);
    return static_cast<qint16>(value < 0.0 ? -rounded : rounded);
}

bool CheckAnswer(qint16 Dividend, qint16 Divisor, qint16 QuotientAnswer, qint16 RemainderAnswer)
{
    Q_ASSERT(Divisor != 0);
    // C++ integer division truncates toward zero, so the expected remainder takes the dividend's
    // sign.
    return QuotientAnswer == Dividend / Divisor && RemainderAnswer == Dividend % Divisor;
}

} // namespace fuwapomu
