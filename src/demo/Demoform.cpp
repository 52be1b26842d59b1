#include "demo/Demoform.h"

#include "app/FuwaPomu.h"
#include "toolkit/Runtime.h"

namespace fuwapomu {

namespace {
const FormSpec Window = {
    .name = "Demoform",
    .caption = "Tonbot Opening Demo",
    .clientWidth = 4200,
    .clientHeight = 1560,
    .backColor = 0x000000,
    .border = BorderStyle::None,
    .icon = "",
};

const ControlSpec Controls[] = {
    {.kind = ControlKind::Label, .name = "Label1", .left = 3240, .top = 1080, .width = 855, .height = 300,
     .text = "2005", .font = {"ＭＳ Ｐ明朝", 19, true}, .foreColor = 0x00FF00, .backColor = 0x000000,
     .align = Align::Center},
};
} // namespace

Demoform& Demoform::instance()
{
    static Demoform form;
    return form;
}

Demoform::Demoform() : Form(Window, Controls) {}

void Demoform::Form_Load()
{
    DoEvents();
    CentreOnScreen(*this);
    Animation();
}

void Demoform::Animation()
{
    Show();
    for (int i = 0; i < 10; ++i)
        Pause(100);
}

} // namespace fuwapomu
