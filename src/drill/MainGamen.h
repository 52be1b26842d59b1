#pragma once
// The drill window: one division problem at a time, the answer boxes, the
// three command buttons and the mascot who talks and points. Its handlers only
// record the child's command in ButtonCode; the drill loop acts on it.

#include "toolkit/Form.h"

namespace fuwapomu {

class MainGamen final : public Form {
public:
    static MainGamen& instance();

    CommandButton& Command1;
    CommandButton& Command2;
    CommandButton& Command3;
    ControlArray<TextBox> syou;
    ControlArray<Shape> Shape2;
    Label& PiPiSerif;
    Label& PiPihint;
    Label& Label3;
    ControlArray<Label> kazu;
    ControlArray<Image> Image2;
    Image& Image1;

protected:
    void Form_QueryUnload(qint16& Cancel, qint16 UnloadMode) override;

private:
    MainGamen();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void syou_KeyPress(qint16 Index, qint16& KeyAscii);
};

} // namespace fuwapomu
