/*
 * Looks up a course by number and ends the program when none matches.
 */
#include "drill/Courses.h"

namespace fuwapomu {

const Course& courseNumbered(qint16 courseNo)
{
    if (const Course* course = findCourse(courseNo))
        return *course;
    qFatal("there is no course %d", int(courseNo));
}

} // namespace fuwapomu
