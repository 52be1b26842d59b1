// Hint sentences; course 3 reads the boxes as exact reals so that a remainder of 1.4
// is not mistaken for 1 the way the rounded answer check would take it.
#include "drill/HintText.h"

#include "drill/Courses.h"
#include "drill/Problem.h"

namespace fuwapomu {

QString HintText(qint16 courseNo, qint16 Dividend, qint16 Divisor, QStringView quotientText, QStringView remainderText)
{
    const QString dividend = QString::number(Dividend);
    const QString divisor = QString::number(Divisor);
    switch (courseNumbered(courseNo).hint) {
    case HintKind::TimesTableRow:
        return QStringLiteral("九九") + divisor + QStringLiteral("のだんを思い出してごらん。\r\n") + divisor
            + QStringLiteral("に何をかけると") + dividend + QStringLiteral("になるかな？");
    case HintKind::TimesTableRemainder:
        return QStringLiteral("九九") + divisor + QStringLiteral("のだんの中で、") + dividend
            + QStringLiteral("をこえない、一番大きな数は何かな？\r\nその数を、") + dividend
            + QStringLiteral("から引いた数が、あまりだよ。");
    case HintKind::LongDivision: break;
    }

    if (EntryValue(remainderText) == Dividend % Divisor)
        return QStringLiteral("「あまり」はあっているよ。");
    if (EntryValue(quotientText) == Dividend / Divisor)
        return QStringLiteral("「あまり」がまちがってるよ。");
    if (Divisor < Dividend / 10)
        return QStringLiteral("まず、") + QString::number(Dividend / 10) + QStringLiteral("÷") + divisor
            + QStringLiteral("の計算をしてみよう。そのあまりと、") + QString::number(Dividend % 10)
            + QStringLiteral("をくっつけた数を、また") + divisor + QStringLiteral("でわるんだよ。");
    return QStringLiteral("わからなかったら、ひっ算をしてみよう。");
}

} // namespace fuwapomu
