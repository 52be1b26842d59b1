/*
 * Carries out the child's input for the tests: `when` polls a condition in virtual time, and the
 * click, key and close helpers send events straight to the widgets or their native windows. Events
 * are marked spontaneous so the program handles them as if they came from the window system.
 * `when` keeps a reference to the VirtualTime, so it must outlive every action scheduled through
 * it.
 */
#include "support/Harness.h"

#include "toolkit/Runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <stdexcept>

namespace fuwapomu::test {

void when(VirtualTime& t, std::function<bool()> ready, std::function<void(qint64)> action, qint64 deadline)
{
    // Rescheduled a millisecond on, since an input due now would run again at once.
    t.at(t.now(), [&t, ready, action, deadline] {
        // `t` is captured by reference and re-read on each try, so each reschedule sees the
        // clock's time at that moment.
        if (ready())
            action(t.now());
        else if (t.now() < deadline)
            t.at(t.now() + 1, [&t, ready, action, deadline] { when(t, ready, action, deadline); });
    });
}

namespace {
// Throws rather than returning null, so input for a control without a widget stops the test with
// the control's name.
QWidget* widgetOf(const Control& control)
{
    QWidget* w = control.widget();
    if (!w)
        throw std::logic_error("input for " + control.name().toStdString() + ", which has no window on screen");
    return w;
}
} // namespace

void click(const Control& control)
{
    QWidget* w = widgetOf(control);
    // Clicks the middle of the widget's own rectangle, in its own coordinates.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

bool activate(QWidget* window)
{
    window->activateWindow();
    // Waits at most 10 seconds.
    return QTest::qWaitForWindowActive(window, 10000);
}

void pressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QString typed = text;
    // Return and Enter with no text get a carriage return as their text, so widgets that read the
    // event's text see the line end.
    if (typed.isEmpty() && (key == Qt::Key_Return || key == Qt::Key_Enter))
        typed = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
    // Marked spontaneous, so Qt treats the press as coming from the window system rather than from
    // program code.
    QSpontaneKeyEvent::setSpontaneous(&press);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
    QSpontaneKeyEvent::setSpontaneous(&release);
    QApplication::sendEvent(target, &release);
}

void typeText(const Control& box, const QString& text)
{
    QWidget* w = widgetOf(box);
    for (QChar c : text) {
        // Only ASCII digits get a key code: '7' becomes Qt::Key_0 + 7, Qt::Key_7. A full-width '７'
        // (code 128 or more) and every letter go as Qt::Key_unknown, carried by their text alone.
        const int key = c.isDigit() && c.unicode() < 128 ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_unknown;
        pressKey(w, Qt::Key(key), Qt::NoModifier, QString(c));
    }
}

void closeBox(const Form& form)
{
    QWidget* w = form.widget();
    if (!w)
        throw std::logic_error("close box of " + form.name().toStdString() + ", which is not loaded");
    // The close request reaches the native window first, as from a window manager.
    w->winId();
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // Sent to the QWindow that winId() has just made, so the close goes through Qt's window-level
    // handling before it reaches the widget.
    QApplication::sendEvent(w->windowHandle(), &close);
}

void unloadAll(std::initializer_list<Form*> forms)
{
    for (Form* f : forms)
        f->Unload();
    // Handles whatever the unloads left pending, so that nothing is carried into the next test.
    DoEvents();
}

} // namespace fuwapomu::test
