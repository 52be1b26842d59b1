#pragma once
// The few services every window and procedure of the program leans on:
// event processing and sleeping through the program's clock, the end of the
// program, the handling of errors nobody catches, and the unit conversions.

#include <QString>
#include <functional>

class QWidget;

namespace fuwapomu {

constexpr int TwipsPerPixel = 15;

// Twips to whole pixels, to the nearest pixel.
int pixels(double twips);

// Dispatches every pending input and paint event, running its handler.
void DoEvents();
// Suspends the program; nothing is processed meanwhile.
void Sleep(quint32 ms);
// Processes events until done() holds, sleeping in the event system between them.
void WaitUntil(const std::function<bool()>& done);

// Stops the program at once with status 0; no further code or event runs.
[[noreturn]] void End();

// A window of the program was destroyed by another program: says so in one
// line and ends the program with status 1.
[[noreturn]] void LostWindow();

// Shows an error nobody caught to the user and ends the program with status 1.
[[noreturn]] void FatalError(const QString& message);
// How FatalError's box is titled, and the sentence it puts above the error.
void setFatalErrorTexts(const QString& title, const QString& preamble);

// Runs one of the program's event handlers. An error escaping it never
// crosses Qt's frames: it ends the program through FatalError.
void dispatch(const std::function<void()>& handler);

// Deletes a window that has been unloaded, as soon as no handler of it can
// still be running (Qt does not survive deleting a widget inside its own event).
void destroyWhenSafe(QWidget* widget);

// The screen's size in twips.
double ScreenWidth();
double ScreenHeight();
// The top-left corner of the part of the screen that windows may use (the
// screen less the desktop's panels), in twips.
double ScreenAvailableLeft();
double ScreenAvailableTop();

} // namespace fuwapomu
