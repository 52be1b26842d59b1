// Composes the mascot's hint sentence from the problem and, in course 3, from what the
// child has typed so far; showing it is the drill window's business.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace fuwapomu {

QString HintText(qint16 courseNo, qint16 Dividend, qint16 Divisor, QStringView quotientText, QStringView remainderText);

} // namespace fuwapomu
