// Prints the program's window titles, its controls' texts, accessible
// names and places, the course captions and the mascot's sentences as JSON, read from
// the windows themselves, so that the display tests written in Python never
// retype them.
#include "demo/Demoform.h"
#include "drill/Courses.h"
#include "drill/DrillLoop.h"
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
    QJsonArray courses;
    for (const Course& course : Courses)
        courses.append(QString::fromUtf8(course.caption));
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
    };
    std::fputs(QJsonDocument(texts).toJson().constData(), stdout);
    return 0;
}
