#include "support/Screen.h"

#include "toolkit/Form.h"

#include <QApplication>
#include <QWidget>

namespace fuwapomu::test {

int windowsOnScreen()
{
    int n = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        n += top->isVisible() ? 1 : 0;
    return n;
}

bool isOnScreen(const Form& form) { return form.isLoaded() && form.widget()->isVisible(); }

} // namespace fuwapomu::test
