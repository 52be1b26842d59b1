#pragma once
// The three courses in one table: the button that chooses a course, the
// problems it draws, whether the child gives a remainder, and which hint
// the mascot gives.

#include <QtGlobal>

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

inline constexpr Course Courses[] = {
    {1, "九九のはんいで、あまりがないわり算", 81, 1, 1, 1, 9, false, HintKind::TimesTableRow},
    {2, "九九のはんいで、あまりがあるわり算", 90, 9, 1, 1, 9, true, HintKind::TimesTableRemainder},
    {3, "大きな数のわり算", 490, 10, 2, 10, 10, true, HintKind::LongDivision},
};

// The course numbered courseNo, or nullptr when there is none.
constexpr const Course* findCourse(qint16 courseNo)
{
    for (const Course& c : Courses)
        if (c.number == courseNo)
            return &c;
    return nullptr;
}

} // namespace fuwapomu
