#include "selection/SentakuGamen.h"

#include "app/FuwaPomu.h"
#include "toolkit/Runtime.h"

namespace fuwapomu {

namespace {
const FormSpec Window = {
    .name = "SentakuGamen",
    .caption = "ふわりん ぴ～ぴ / ぽむぽむ",
    .clientWidth = 8070,
    .clientHeight = 5385,
    .backColor = 0xFFE0C0,
    .border = BorderStyle::FixedSingle,
    .icon = "",
};

constexpr FontSpec ButtonFont = {"ＭＳ Ｐゴシック", 21, true};

const ControlSpec Controls[] = {
    {.kind = ControlKind::CommandButton, .name = "Command1", .index = 2, .left = 3840, .top = 3960, .width = 3855,
     .height = 735, .text = "大きな数のわり算", .font = ButtonFont, .tabIndex = 3},
    {.kind = ControlKind::CommandButton, .name = "Command1", .index = 1, .left = 3840, .top = 2880, .width = 3855,
     .height = 735, .text = "九九のはんいで、あまりがあるわり算", .font = ButtonFont, .tabIndex = 2},
    {.kind = ControlKind::CommandButton, .name = "Command1", .index = 0, .left = 3840, .top = 1800, .width = 3855,
     .height = 735, .text = "九九のはんいで、あまりがないわり算", .font = ButtonFont, .tabIndex = 1},
    {.kind = ControlKind::Label, .name = "Label1", .left = 2880, .top = 120, .width = 4815, .height = 1215,
     .font = {"ＭＳ Ｐゴシック", 19, true}, .transparent = true, .tabIndex = 0},
};
} // namespace

SentakuGamen& SentakuGamen::instance()
{
    static SentakuGamen form;
    return form;
}

SentakuGamen::SentakuGamen()
    : Form(Window, Controls), Command1(array<CommandButton>("Command1")), Label1(single<Label>("Label1"))
{
    for (CommandButton* b : Command1.members())
        b->onClick([this, b] { Command1_Click(b->Index()); });
}

void SentakuGamen::Form_Load() { CentreOnScreen(*this); }

void SentakuGamen::Command1_Click(qint16 Index)
{
    for (int i = 0; i < 3; ++i)
        Command1(i).setEnabled(false);
    Label1.setCaption(Command1(Index).Caption() + QStringLiteral("ね。じゃぁ、がんばろう！"));
    CourseNo = qint16(Index + 1);
    for (int i = 0; i < 30; ++i)
        Pause(50);
    Unload();
}

void SentakuGamen::Form_QueryUnload(qint16&, qint16 UnloadMode)
{
    if (UnloadMode == CloseReason::Program)
        return;
    End();
}

void GreetOnSelection()
{
    SentakuGamen::instance().Label1.setCaption(
        QStringLiteral("こんにちは！ぴ～ぴ～といっしょに、わり算のれんしゅうをしましょう。 \r\n"
                       "まず、今日べんきょうすることをマウスでえらんでね。"));
}

} // namespace fuwapomu
