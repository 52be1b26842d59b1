#pragma once
// The frame a window manager will put around a window, known before the
// window is first shown, so that a window can be placed by its outer size
// without a visible jump once it appears.

#include <QMargins>

class QWidget;

namespace fuwapomu {

// The frame's width on each side, in pixels, for a top-level widget that is
// not shown yet: asked of the window manager where it can tell ahead of
// mapping (X11 with a window manager that offers _NET_REQUEST_FRAME_EXTENTS),
// otherwise none. Waits for the answer a bounded time.
QMargins expectedFrameMargins(QWidget* window);

} // namespace fuwapomu
