#pragma once
// The frame a window manager will put around a window, known before the
// window is first shown, so that a window can be placed by its outer size
// without a visible jump once it appears.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

class QWidget;

namespace fuwapomu {

// The frame's width on each side, in pixels, for a top-level widget that is
// not shown yet: asked of the window manager where it can tell ahead of
// mapping (X11 with a window manager that offers _NET_REQUEST_FRAME_EXTENTS),
// otherwise the frame last drawn (drawnFrame), or none. Waits for
// the answer a bounded time.
QMargins expectedFrameMargins(QWidget* window);

// The frame the window manager has drawn around a shown window, on the
// screen, if it says; remembered for the windows that follow where the
// window manager does not tell ahead.
std::optional<QRect> drawnFrame(QWidget* window);

// The same without waiting for the display server, for watching a frame
// while the program goes on: each call asks again, and first collects the
// answer to what the call before asked about the window if it has come.
// Returns whether it had, with the frame it told in *frame. A busy server
// answers late, and a window that is not framed has no frame (true at once).
bool pollDrawnFrame(QWidget* window, std::optional<QRect>* frame);
// Drops what was asked about a window that goes.
void forgetFrameQuestions(QWidget* window);

// Whether windows get their frames from a window manager that says where it
// drew them (X11).
bool windowManagerDrawsFrames();

// Shows a top-level widget with show(), its frame's top-left corner at
// frameTopLeft where the frame is as expected. Where the window manager did
// not tell its frame (expected is null), the frame's centre comes where the
// window's own centre is, so that a window placed by its own size in the
// middle of the screen stays there with its frame. (X11 only; elsewhere it
// only shows the window.)
void showFramed(QWidget* window, QPoint frameTopLeft, const QMargins& expected, const std::function<void()>& show);

} // namespace fuwapomu
