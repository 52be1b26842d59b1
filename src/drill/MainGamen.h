#pragma once
// The drill window: one division problem at a time, the answer boxes, the
// three command buttons and the mascot who talks and points.

#include "toolkit/Form.h"

namespace fuwapomu {

class MainGamen final : public Form {
public:
    static MainGamen& instance();

    CommandButton& Command1;
    CommandButton& Command2;
    CommandButton& Command3;
    Label& PiPiSerif;

protected:
    void Form_QueryUnload(qint16& Cancel, qint16 UnloadMode) override;

private:
    MainGamen();
};

} // namespace fuwapomu
