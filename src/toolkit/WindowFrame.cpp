#include "toolkit/WindowFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace fuwapomu {

namespace {
// A window manager that offers the request answers within a few milliseconds.
constexpr int AnswerTimeoutMs = 250;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The 32-bit values of a window's property of type CARDINAL or ATOM.
std::vector<quint32> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<quint32> values;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        values.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}
} // namespace

QMargins expectedFrameMargins(QWidget* window)
{
    if (!window || window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    xcb_connection_t* c = x11->connection();
    const xcb_window_t w = xcb_window_t(window->winId()); // makes the native window, with its hints
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    if (!screen || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE)
        return {};
    const std::vector<quint32> offered = cardinals(c, screen->root, supported, XCB_ATOM_ATOM);
    if (std::find(offered.begin(), offered.end(), request) == offered.end())
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = request;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const std::vector<quint32> e = cardinals(c, w, extents, XCB_ATOM_CARDINAL);
        if (e.size() == 4) { // left, right, top, bottom, in the screen's own pixels
            const qreal ratio = window->devicePixelRatioF();
            // Rounded up, so that a window placed at the screen's edge keeps all its frame on the screen.
            auto logical = [ratio](quint32 v) { return int(std::ceil(v / ratio)); };
            return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
        }
        if (waited.elapsed() > AnswerTimeoutMs)
            return {};
        QThread::msleep(2);
    }
}

} // namespace fuwapomu
