#pragma once
// The program's sentences as a screen reader is to say them. Speech engines
// misread or skip some of what the windows show: kanji (Debian's Japanese
// voice says "Chinese letter" for many), the division sign, the wave dash
// and the corner brackets. Aloud gives the same sentence in kana and words.

#include <QString>
#include <QtGlobal>

namespace fuwapomu {

QString Aloud(const QString& text);

// A division problem in words, as a question.
QString ProblemAloud(qint16 Dividend, qint16 Divisor);

} // namespace fuwapomu
