#include "Timeline.h"

namespace fuwapomu::test {

std::vector<Step> blink(qint64 from, bool visible)
{
    std::vector<Step> steps;
    for (int i = 0; i < 8; ++i) {
        visible = !visible;
        steps.push_back({from + 100 * i, "Picture1.Visible", visible ? "true" : "false"});
    }
    return steps;
}

std::vector<Step> buttonsDisabled(qint64 at)
{
    return {{at, "Command1(0).Enabled", "false"}, {at, "Command1(1).Enabled", "false"},
        {at, "Command1(2).Enabled", "false"}};
}

} // namespace fuwapomu::test
