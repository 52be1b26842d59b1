#include "app/Aloud.h"

#include <utility>

namespace fuwapomu {

namespace {
// Longer words first: a reading must not be cut by a shorter one inside it.
const std::pair<const char*, const char*> Readings[] = {
    {"思い出して", "おもいだして"},
    {"一番大きな数", "いちばんおおきなかず"},
    {"大きな数", "おおきなかず"},
    {"わり算", "わりざん"},
    {"ひっ算", "ひっさん"},
    {"計算", "けいさん"},
    {"九九", "くく"},
    {"今日", "きょう"},
    {"終わり", "おわり"},
    {"答え", "こたえ"},
    {"引いた", "ひいた"},
    {"何", "なに"},
    {"中", "なか"},
    {"数", "かず"},
    {"÷", " わる "},
    {"～", "ー"},
    {"「", ""},
    {"」", ""},
    {"\r\n", " "},
    {"\n", " "},
};
} // namespace

QString Aloud(const QString& text)
{
    QString words = text;
    for (const auto& [written, spoken] : Readings)
        words.replace(QString::fromUtf8(written), QString::fromUtf8(spoken));
    return words.simplified();
}

QString ProblemAloud(qint16 Dividend, qint16 Divisor)
{
    return QStringLiteral("%1 わる %2 は？").arg(Dividend).arg(Divisor);
}

} // namespace fuwapomu
