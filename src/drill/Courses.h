#pragma once
// The courses in one table, the only place that knows them: the button that
// chooses a course (the selection window makes one for each row), the problems
// it draws, whether the child gives a remainder, and which hint the mascot gives.

#include <QtGlobal>
#include <iterator>

namespace fuwapomu {

enum class HintKind {
    TimesTableRow, // which row of the times table, what times the divisor
    TimesTableRemainder, // the largest product not above the dividend, and the rest
    LongDivision, // follows the boxes: the tens first, or a written division
};

struct Course {
    qint16 number; // CourseNo
    const char* caption; // the course button's caption on the selection window
    // A problem draws dividend = floor(r * dividendSpan) + dividendOffset and
    // divisor = floor(r * DivisorSpan) + divisorOffset until the course takes it.
    int dividendSpan, dividendOffset, divisorOffset;
    // The course takes a drawn problem when dividend / quotientScale / divisor
    // is at most largestQuotient (course 3 looks at the tens only), and when
    // it leaves a remainder exactly if the course has one.
    int quotientScale, largestQuotient;
    bool hasRemainder; // the remainder box is shown, judged and ringed
    HintKind hint;
};

constexpr int DivisorSpan = 9;

// clang-format off
inline constexpr Course Courses[] = {
    {.number = 1, .caption = "九九のはんいで、あまりがないわり算",
     .dividendSpan = 81, .dividendOffset = 1, .divisorOffset = 1, .quotientScale = 1, .largestQuotient = 9,
     .hasRemainder = false, .hint = HintKind::TimesTableRow},
    {.number = 2, .caption = "九九のはんいで、あまりがあるわり算",
     .dividendSpan = 90, .dividendOffset = 9, .divisorOffset = 1, .quotientScale = 1, .largestQuotient = 9,
     .hasRemainder = true, .hint = HintKind::TimesTableRemainder},
    {.number = 3, .caption = "大きな数のわり算",
     .dividendSpan = 490, .dividendOffset = 10, .divisorOffset = 2, .quotientScale = 10, .largestQuotient = 10,
     .hasRemainder = true, .hint = HintKind::LongDivision},
};
// clang-format on

constexpr qsizetype CourseCount = qsizetype(std::size(Courses));

// The course numbered courseNo, or nullptr when there is none.
constexpr const Course* findCourse(qint16 courseNo)
{
    for (const Course& c : Courses)
        if (c.number == courseNo)
            return &c;
    return nullptr;
}

// The course numbered courseNo. Only the table's numbers are ever chosen, so
// any other number is a fault of the program: it ends it with a message, in
// every build, rather than drill the child in some other course.
const Course& courseNumbered(qint16 courseNo);

} // namespace fuwapomu
