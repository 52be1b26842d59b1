#pragma once
// The opening demo: a small borderless black window whose Load event plays
// the whole title sequence with its jingle.

#include "toolkit/Form.h"

namespace fuwapomu {

class Demoform final : public Form {
public:
    static Demoform& instance();

    // Set by a key with Shift, Ctrl or Alt: the jingle is not to be started.
    qint16 NoPlayMode = 0;
    void Animation();

protected:
    void Form_Load() override;

private:
    Demoform();
};

} // namespace fuwapomu
