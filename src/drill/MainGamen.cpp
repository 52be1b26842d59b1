#include "drill/MainGamen.h"

#include "app/FuwaPomu.h"
#include "toolkit/Runtime.h"

namespace fuwapomu {

namespace {
const FormSpec Window = {
    .name = "MainGamen",
    .caption = "ふわりんぴ～ぴ / ぽむぽむ",
    .clientWidth = 7185,
    .clientHeight = 4110,
    .backColor = 0xFFFFC0,
    .border = BorderStyle::FixedSingle,
    .icon = "",
};

const ControlSpec Controls[] = {
    {.kind = ControlKind::CommandButton, .name = "Command3", .left = 6360, .top = 120, .width = 735, .height = 375,
     .text = "終わり", .tabIndex = 12},
    {.kind = ControlKind::CommandButton, .name = "Command2", .left = 3720, .top = 120, .width = 975, .height = 375,
     .text = "ヒント", .tabIndex = 10},
    {.kind = ControlKind::CommandButton, .name = "Command1", .left = 4920, .top = 120, .width = 1095, .height = 375,
     .text = "答える", .tabIndex = 9},
    {.kind = ControlKind::Label, .name = "PiPiSerif", .left = 240, .top = 1800, .width = 4215, .height = 495,
     .text = "んこ", .font = {"ＭＳ Ｐゴシック", 24}, .transparent = true, .tabIndex = 11},
};
} // namespace

MainGamen& MainGamen::instance()
{
    static MainGamen form;
    return form;
}

MainGamen::MainGamen()
    : Form(Window, Controls),
      Command1(single<CommandButton>("Command1")),
      Command2(single<CommandButton>("Command2")),
      Command3(single<CommandButton>("Command3")),
      PiPiSerif(single<Label>("PiPiSerif"))
{
    Command1.onClick([] { ButtonCode = 1; });
    Command2.onClick([] { ButtonCode = 2; });
    Command3.onClick([] { ButtonCode = 3; });
}

void MainGamen::Form_QueryUnload(qint16&, qint16 UnloadMode)
{
    if (UnloadMode != CloseReason::Program)
        End();
}

} // namespace fuwapomu
