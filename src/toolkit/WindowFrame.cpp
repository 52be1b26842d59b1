#include "toolkit/WindowFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcbext.h> // waiting for and polling a reply by its request number

namespace fuwapomu {

namespace {
// A window manager that offers the request answers within a few milliseconds.
constexpr int AnswerTimeoutMs = 250;

// The frame the window manager last drew around a window of the program: a
// window manager that does not tell ahead draws the same around the next.
std::optional<QMargins> g_lastFrame;

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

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

namespace {
QMargins logicalMargins(QWidget* window, const std::vector<quint32>& e)
{
    // left, right, top, bottom, in the screen's own pixels
    const qreal ratio = window->devicePixelRatioF();
    // Rounded up, so that a window placed at the screen's edge keeps all its frame on the screen.
    auto logical = [ratio](quint32 v) { return int(std::ceil(v / ratio)); };
    return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
}

QMargins askedFrameMargins(QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return {};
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
        if (e.size() == 4)
            return logicalMargins(window, e);
        if (waited.elapsed() > AnswerTimeoutMs)
            return {};
        QThread::msleep(2);
    }
}
} // namespace

QMargins expectedFrameMargins(QWidget* window)
{
    if (!window || window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins asked = askedFrameMargins(window);
    // Some window managers answer with no frame before they frame the window.
    return asked.isNull() && g_lastFrame ? *g_lastFrame : asked;
}

bool windowManagerDrawsFrames() { return x11Connection() != nullptr; }

namespace {
// The questions that tell a window's frame, asked of the display server in
// one go, and their answers once they have come.
struct FrameQuestions {
    xcb_window_t window = 0;
    unsigned extents = 0, origin = 0, size = 0; // request numbers
};

FrameQuestions askFrame(xcb_connection_t* c, xcb_window_t w)
{
    // Names of atoms never change while the connection lasts.
    static const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    FrameQuestions q{w};
    q.extents = xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4).sequence;
    q.origin = xcb_translate_coordinates(c, w, screen ? screen->root : w, 0, 0).sequence;
    q.size = xcb_get_geometry(c, w).sequence;
    xcb_flush(c);
    return q;
}

void discardAnswers(xcb_connection_t* c, const FrameQuestions& q)
{
    for (const unsigned request : {q.extents, q.origin, q.size})
        xcb_discard_reply(c, request);
}

// The frame the answers tell, once all three have come; with wait, waits for them.
bool frameFromAnswers(xcb_connection_t* c, QWidget* window, const FrameQuestions& q, bool wait,
    std::optional<QRect>* frame)
{
    void* answers[3] = {};
    const unsigned requests[3] = {q.extents, q.origin, q.size};
    // Answers come in the order asked: once the last has come, so have the others.
    if (!wait) {
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, q.size, &answers[2], &error))
            return false;
        std::free(error);
    }
    for (int i = 0; i < 3; ++i) {
        if (answers[i])
            continue;
        xcb_generic_error_t* error = nullptr;
        answers[i] = xcb_wait_for_reply(c, requests[i], &error);
        std::free(error);
    }
    const auto* extents = static_cast<xcb_get_property_reply_t*>(answers[0]);
    const auto* origin = static_cast<xcb_translate_coordinates_reply_t*>(answers[1]);
    const auto* size = static_cast<xcb_get_geometry_reply_t*>(answers[2]);
    frame->reset();
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16 && origin && size) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(extents));
        const qreal ratio = window->devicePixelRatioF();
        const QRect client(QPoint(qRound(origin->dst_x / ratio), qRound(origin->dst_y / ratio)),
            QSize(qRound(size->width / ratio), qRound(size->height / ratio)));
        const QMargins margins = logicalMargins(window, std::vector<quint32>(v, v + 4));
        if (!margins.isNull()) {
            g_lastFrame = margins;
            *frame = client.marginsAdded(margins);
        }
    }
    for (void* a : answers)
        std::free(a);
    return true;
}

bool framed(QWidget* window)
{
    return window && window->testAttribute(Qt::WA_WState_Created) && !(window->windowFlags() & Qt::FramelessWindowHint);
}

// The questions asked for each window and not yet answered.
std::map<QWidget*, FrameQuestions>& unanswered()
{
    static std::map<QWidget*, FrameQuestions> questions;
    return questions;
}
} // namespace

std::optional<QRect> drawnFrame(QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !framed(window))
        return std::nullopt;
    if (const auto old = unanswered().find(window); old != unanswered().end()) {
        discardAnswers(c, old->second);
        unanswered().erase(old);
    }
    std::optional<QRect> frame;
    frameFromAnswers(c, window, askFrame(c, xcb_window_t(window->winId())), true, &frame);
    return frame;
}

bool pollDrawnFrame(QWidget* window, std::optional<QRect>* frame)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !framed(window)) {
        frame->reset();
        return true;
    }
    const xcb_window_t w = xcb_window_t(window->winId());
    auto& questions = unanswered();
    const auto asked = questions.find(window);
    if (asked == questions.end() || asked->second.window != w) {
        if (asked != questions.end())
            discardAnswers(c, asked->second);
        questions[window] = askFrame(c, w);
        return false;
    }
    if (!frameFromAnswers(c, window, asked->second, false, frame))
        return false;
    asked->second = askFrame(c, w);
    return true;
}

void forgetFrameQuestions(QWidget* window)
{
    xcb_connection_t* c = x11Connection();
    const auto asked = unanswered().find(window);
    if (asked == unanswered().end())
        return;
    if (c)
        discardAnswers(c, asked->second);
    unanswered().erase(asked);
}

void showFramed(QWidget* window, QPoint frameTopLeft, const QMargins& expected, const std::function<void()>& show)
{
    xcb_connection_t* c = x11Connection();
    if (!window || !c) {
        show();
        return;
    }
    const xcb_window_t w = xcb_window_t(window->winId());
    // WM_NORMAL_HINTS: flags, x, y, width, height, ..., win_gravity (the 18th value).
    constexpr quint32 HintValues = 18, FlagsIndex = 0, XIndex = 1, YIndex = 2, GravityIndex = 17;
    constexpr quint32 WinGravityFlag = 1u << 9;
    // Qt writes its own gravity, and the window's place for it, when it maps
    // the window; the window manager reads them once it handles the map. With
    // the server held, it reads them only after they have been put right.
    xcb_grab_server(c);
    show();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, HintValues), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= int(HintValues * 4)) {
        quint32 hints[HintValues];
        std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
        const QPoint at{qint32(hints[XIndex]), qint32(hints[YIndex])};
        std::optional<quint32> gravity;
        if (expected.isNull())
            gravity = XCB_GRAVITY_CENTER; // the frame's centre where the window's is
        else if (at == frameTopLeft)
            gravity = XCB_GRAVITY_NORTH_WEST; // the frame's corner there
        else if (at == frameTopLeft + QPoint(expected.left(), expected.top()))
            gravity = XCB_GRAVITY_STATIC; // the window there, its frame around it
        if (gravity) {
            hints[FlagsIndex] |= WinGravityFlag;
            hints[GravityIndex] = *gravity;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                HintValues, hints);
        }
    }
    std::free(reply);
    xcb_ungrab_server(c);
    xcb_flush(c);
}

} // namespace fuwapomu
