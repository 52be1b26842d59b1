#pragma once
// The opening demo: a small borderless black window whose Load event plays
// the whole title sequence with its jingle, so that showing it returns only
// when the demo is over.

#include "toolkit/Form.h"

namespace fuwapomu {

class Demoform final : public Form {
public:
    static Demoform& instance();

    // Set by a key with Shift, Ctrl or Alt: the jingle is not to be started.
    qint16 NoPlayMode = 0;
    // The timeline: frames, word-mark, flash and year, from the moment the window is shown.
    void Animation();

    Image& Image1;
    ControlArray<Image> Image2;
    ControlArray<Line> Line1;
    Label& Label1;
    Label& Label2;

protected:
    void Form_Load() override;
    void Form_KeyDown(qint16 KeyCode, qint16 Shift) override;

private:
    Demoform();
    void showFrame(int frame);
    void revealLetter(int group);
};

} // namespace fuwapomu
