/*
 * Answers what the screen shows by looking at Qt's top-level widgets, and turns a form's designed
 * client size from twips into pixels.
 */
#include "support/Screen.h"

#include "toolkit/Form.h"
#include "toolkit/Runtime.h"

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

// Checks isLoaded() first, so widget() is never dereferenced for a form that is not loaded.
bool isOnScreen(const Form& form) { return form.isLoaded() && form.widget()->isVisible(); }

QSize designedClientSize(const Form& form)
{
    // Width and height are each divided by TwipsPerPixel.
    return QSize(form.design().clientWidth, form.design().clientHeight) / TwipsPerPixel;
}

} // namespace fuwapomu::test
