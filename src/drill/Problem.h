// The arithmetic core of the drill: drawing problems, reading the answer boxes
// and judging answers, kept free of widgets so the drill window only passes values.
#pragma once

#include <QStringView>
#include <QtGlobal>

namespace fuwapomu {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

// Maps 64 random bits to [0, 1) using the top 53 of them, so the result is never 1.
double randomUnit(quint64 bits);

// Draws a problem of the course from the given random source.
void DrawProblem(RandomSource& source, qint16 courseNo, qint16& Dividend, qint16& Divisor);

double EntryValue(QStringView text);
qint16 EntryAnswer(QStringView text);
bool CheckAnswer(qint16 Dividend, qint16 Divisor, qint16 QuotientAnswer, qint16 RemainderAnswer);

} // namespace fuwapomu
