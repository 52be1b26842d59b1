// Prints the program's window titles, its controls' texts, accessible
// names and places, the course captions and the mascot's sentences as JSON, read from
// the windows themselves, so that the display tests written in Python never
// retype them.
#include "app/Aloud.h"
#include "demo/Demoform.h"
#include "drill/Courses.h"
#include "drill/DrillLoop.h"
#include "drill/HintText.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace fuwapomu;

namespace {
// {"title": ..., "controls": {"syou(0)": {"text": ..., "accessibleName": ..., "rect": [left, top,
// width, height] in twips}, ...}}
QJsonObject windowTexts(const Form& form)
{
    QJsonObject controls;
    for (const auto& c : form.controls()) {
        const ControlDesign& design = c->design();
        const bool showsText = design.kind != ControlKind::Image && design.kind != ControlKind::PictureBox;
        QJsonObject texts;
        if (showsText && design.text && *design.text)
            texts.insert("text", QString::fromUtf8(design.text));
        if (design.accessibleName)
            texts.insert("accessibleName", QString::fromUtf8(design.accessibleName));
        texts.insert("rect", QJsonArray{design.left, design.top, design.width, design.height});
        controls.insert(c->name(), texts);
    }
    return {{"title", form.caption()}, {"controls", controls}};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "hint COURSE DIVIDEND DIVISOR QUOTIENT": the hint as the screen reader is told it.
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("hint")) {
        const QString hint = HintText(qint16(args[2].toInt()), qint16(args[3].toInt()), qint16(args[4].toInt()),
            args[5], QString());
        std::fputs(Aloud(DrillSays::Hint + QLatin1Char(' ') + hint).toUtf8().constData(), stdout);
        return 0;
    }
    QJsonArray courses, choices;
    for (const Course& course : Courses) {
        courses.append(QString::fromUtf8(course.caption));
        choices.append(Aloud(QString::fromUtf8(course.caption) + SelectionSays::ChoiceEnding));
    }
    // What the screen reader is told; the problem with 1001 and 2002 for its numbers.
    const QJsonObject aloud{
        {"greeting", Aloud(SelectionSays::Greeting)},
        {"choices", choices},
        {"goodbye", Aloud(SelectionSays::Goodbye)},
        {"problem", ProblemAloud(1001, 2002) + QLatin1Char(' ') + Aloud(DrillSays::Asking)},
        {"wrong", Aloud(DrillSays::Wrong)},
        {"right", Aloud(DrillSays::Right)},
        {"ending", Aloud(DrillSays::Ending)},
    };
    const QJsonObject texts{
        {"demo", windowTexts(Demoform::instance())},
        {"selection", windowTexts(SentakuGamen::instance())},
        {"drill", windowTexts(MainGamen::instance())},
        {"courses", courses},
        {"greeting", SelectionSays::Greeting},
        {"choiceEnding", SelectionSays::ChoiceEnding},
        {"goodbye", SelectionSays::Goodbye},
        {"asking", DrillSays::Asking},
        {"wrong", DrillSays::Wrong},
        {"right", DrillSays::Right},
        {"hint", DrillSays::Hint},
        {"ending", DrillSays::Ending},
        {"aloud", aloud},
    };
    std::fputs(QJsonDocument(texts).toJson().constData(), stdout);
    return 0;
}
