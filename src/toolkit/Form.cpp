#include "toolkit/Form.h"

#include "toolkit/Clock.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"
#include "toolkit/Trace.h"
#include "toolkit/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <stdexcept>
#include <xcb/xcb.h>

namespace fuwapomu {

namespace {
bool g_sessionEnding = false;

// Another program may destroy a window of the program outright (no close
// request, as `xdotool windowclose` does). A program without its window
// could never be ended by the child: it ends, as when the display is lost.
class WindowDestroyedWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->window == destroyed->event && shown.count(destroyed->window))
            LostWindow();
        return false;
    }
    // The native windows of the program's shown windows, until the program itself destroys them.
    std::set<quintptr> shown;
};

WindowDestroyedWatch& destroyedWatch()
{
    static auto* const watch = [] {
        auto* w = new WindowDestroyedWatch;
        if (qApp && QGuiApplication::platformName() == QLatin1String("xcb"))
            qApp->installNativeEventFilter(w);
        return w;
    }();
    return *watch;
}

void watchSession()
{
    static bool connected = false;
    if (connected || !qGuiApp)
        return;
    connected = true;
    QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp, [](QSessionManager&) { g_sessionEnding = true; });
}

// The key codes the windows see in KeyDown: letters and digits as their
// upper-case character, the modifier keys 16, 17 and 18.
qint16 keyCode(int key)
{
    switch (key) {
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    default: break;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return qint16(key);
    return qint16(key & 0xFF);
}

qint16 shiftBits(Qt::KeyboardModifiers modifiers, int key)
{
    qint16 bits = 0;
    if (modifiers & Qt::ShiftModifier || key == Qt::Key_Shift)
        bits |= ShiftMask::Shift;
    if (modifiers & Qt::ControlModifier || key == Qt::Key_Control)
        bits |= ShiftMask::Ctrl;
    if (modifiers & Qt::AltModifier || key == Qt::Key_Alt)
        bits |= ShiftMask::Alt;
    return bits;
}
} // namespace

// The Qt window of a loaded Form: paints the controls that live on the
// window's surface and passes the window's own events to the Form.
class FormWidget final : public QWidget {
public:
    explicit FormWidget(Form& form) : m_form(form)
    {
        const FormDesign& design = form.m_design;
        Qt::WindowFlags flags = Qt::Window;
        if (design.border == BorderStyle::None)
            flags |= Qt::FramelessWindowHint;
        else
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        setWindowFlags(flags);
        setWindowTitle(QString::fromUtf8(design.caption));
        setFixedSize(pixels(design.clientWidth), pixels(design.clientHeight));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        if (design.icon && *design.icon)
            setWindowIcon(LoadIcon(QString::fromUtf8(design.icon)));
    }

    bool destroying = false;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        m_form.paintSurface(p, e->rect());
    }

    void closeEvent(QCloseEvent* e) override
    {
        if (destroying) {
            e->accept();
            return;
        }
        // A window without a frame has no close box: only the program closes it.
        if (m_form.m_design.border == BorderStyle::None) {
            e->ignore();
            return;
        }
        // The window stays until the Form destroys it. QueryUnload runs once
        // this event is over: Qt drops further close requests while a close
        // event is still being handled, and the user may press the close box
        // again while a QueryUnload handler is still busy.
        e->ignore();
        const qint16 mode = g_sessionEnding ? CloseReason::Shutdown
            : e->spontaneous()              ? CloseReason::CloseBox
                                            : CloseReason::OtherProgram;
        Form* form = &m_form;
        QMetaObject::invokeMethod(
            this, [form, mode] { dispatch([form, mode] { form->closedFromOutside(mode); }); }, Qt::QueuedConnection);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const qint16 code = keyCode(e->key());
        const qint16 shift = shiftBits(e->modifiers(), e->key());
        Form& form = m_form;
        dispatch([&form, code, shift] { form.keyDown(code, shift); });
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QString tip = m_form.toolTipAt(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    Form& m_form;
};

Form::Form(const FormDesign& design, std::span<const ControlDesign> controls)
    : m_design(design), m_backColor(QRgb(design.backColor))
{
    std::set<QString> names;
    for (const ControlDesign& c : controls) {
        std::unique_ptr<Control> control;
        switch (c.kind) {
        case ControlKind::Label: control = std::make_unique<Label>(*this, c); break;
        case ControlKind::CommandButton: control = std::make_unique<CommandButton>(*this, c); break;
        case ControlKind::TextBox: control = std::make_unique<TextBox>(*this, c); break;
        case ControlKind::PictureBox: control = std::make_unique<PictureBox>(*this, c); break;
        case ControlKind::Image: control = std::make_unique<Image>(*this, c); break;
        case ControlKind::Shape: control = std::make_unique<Shape>(*this, c); break;
        case ControlKind::Line: control = std::make_unique<Line>(*this, c); break;
        }
        if (!names.insert(control->name()).second)
            throw std::logic_error("the window " + std::string(design.name) + " lists the control "
                + control->name().toStdString() + " twice");
        m_controls.push_back(std::move(control));
    }
}

Form::~Form()
{
    for (auto& c : m_controls)
        c->destroy();
    delete m_widget.data();
}

void Form::Load()
{
    if (m_loaded)
        return;
    watchSession();
    m_backColor = QRgb(m_design.backColor);
    for (auto& c : m_controls)
        c->reset();
    m_widget = new FormWidget(*this);
    m_expectedFrame.reset();
    m_frameWatch = {};
    m_widget->move(pixels(m_left), pixels(m_top));
    // Children made later lie above earlier ones: make them from back to front.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        (*it)->create(m_widget);
    setTabOrder();
    m_loaded = true;
    traceChange(name(), QString(), QStringLiteral("Loaded"), QStringLiteral("true"));
    Form_Load();
}

void Form::Show()
{
    if (!m_loaded)
        Load();
    if (!m_loaded || m_widget->isVisible())
        return;
    if (m_design.border != BorderStyle::None && m_expectedFrame)
        showFramed(m_widget, QPoint(pixels(m_left), pixels(m_top)), *m_expectedFrame, [this] { m_widget->show(); });
    else
        m_widget->show();
    destroyedWatch().shown.insert(quintptr(m_widget->winId()));
    if (QScreen* screen = m_widget->screen())
        QObject::connect(screen, &QScreen::availableGeometryChanged, m_widget, [this] { keepOnScreen(); });
    m_widget->activateWindow();
    traceChange(name(), QString(), QStringLiteral("Visible"), QStringLiteral("true"));

    std::vector<Control*> focusable;
    for (auto& c : m_controls)
        if (c->widget() && c->design().tabIndex >= 0)
            focusable.push_back(c.get());
    std::sort(focusable.begin(), focusable.end(),
        [](Control* a, Control* b) { return a->design().tabIndex < b->design().tabIndex; });
    for (Control* c : focusable)
        if (c->widget()->isVisible() && c->widget()->isEnabled()) {
            c->widget()->setFocus(Qt::TabFocusReason);
            break;
        }
    // What the window shows right after Show is what the child sees first,
    // however soon the program sleeps.
    clock().waitUntilExposed(m_widget->windowHandle());
    watchFrame();
}

namespace {
// After Show, the frame is checked this often, for this long after it is
// first seen (or this long in all when no frame ever comes), and must stay
// in place this long before the checks end.
constexpr qint64 FrameCheckEveryMs = 50, FrameWatchMs = 3000, NoFrameWatchMs = 10000, FrameSettledMs = 300;
constexpr int FrameMovesAtMost = 4;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void Form::watchFrame()
{
    m_frameWatch = {};
    if (m_design.border == BorderStyle::None || !m_expectedFrame || !windowManagerDrawsFrames())
        return;
    m_frameWatch.active = true;
    m_frameWatch.shownAt = monotonicMs();
    auto* timer = new QTimer(m_widget);
    timer->setInterval(int(FrameCheckEveryMs));
    QObject::connect(timer, &QTimer::timeout, m_widget, [this, timer] {
        checkFrame();
        if (!m_frameWatch.active)
            timer->deleteLater();
    });
    timer->start();
    checkFrame();
}

void Form::checkFrame()
{
    if (!m_frameWatch.active || !m_widget)
        return;
    // The window manager frames a new window in steps of its own, and on a
    // busy machine they take a while: the frame may first be reported at the
    // screen's corner, a window manager that did not tell its frame ahead
    // puts it around the window's centre rounding half pixels its own way,
    // and a move asked for while it is still at work may be undone. So the
    // frame is read from the server again and again, put right, and left
    // alone once it has stayed where it belongs.
    // A busy display server answers late: the program does not wait for it,
    // or every step of an animation running meanwhile would wait too.
    const qint64 now = monotonicMs();
    std::optional<QRect> frame;
    const bool answered = pollDrawnFrame(m_widget, &frame);
    if (frame && m_frameWatch.firstSeenAt < 0)
        m_frameWatch.firstSeenAt = now;
    const bool over = m_frameWatch.firstSeenAt >= 0 ? now - m_frameWatch.firstSeenAt > FrameWatchMs
                                                   : now - m_frameWatch.shownAt > NoFrameWatchMs;
    if (over) {
        m_frameWatch.active = false;
        forgetFrameQuestions(m_widget);
        return;
    }
    if (!answered || !frame)
        return;
    // Left and Top place the frame, by the size it was foreseen to have
    // (the window's own size where the window manager did not tell): the
    // frame drawn belongs with its centre where that frame's centre is.
    const QSize client = m_widget->size();
    const QSizeF foreseen = client.grownBy(*m_expectedFrame);
    const QPointF wanted = QPointF(m_left, m_top) / TwipsPerPixel + QPointF(foreseen.width(), foreseen.height()) / 2;
    const QPointF off = wanted - QRectF(*frame).center();
    auto step = [](qreal d) { return std::abs(d) > 0.5 ? qRound(d) : 0; };
    const QPoint by(step(off.x()), step(off.y()));
    // Farther off than the frame's own borders, it is not where the window
    // manager will leave it (or the child has dragged the window away).
    const QSize borders = frame->size() - client;
    const bool believable = std::abs(by.x()) <= borders.width() + 1 && std::abs(by.y()) <= borders.height() + 1;
    if (!believable || !by.isNull())
        m_frameWatch.inPlaceSince = -1;
    if (!believable)
        return;
    if (by.isNull()) {
        if (m_frameWatch.inPlaceSince < 0)
            m_frameWatch.inPlaceSince = now;
        else if (now - m_frameWatch.inPlaceSince >= FrameSettledMs) {
            m_frameWatch.active = false;
            forgetFrameQuestions(m_widget);
        }
        return;
    }
    // The last move is given time to be done before another is asked for.
    if (m_frameWatch.moves >= FrameMovesAtMost
        || (m_frameWatch.movedAt >= 0 && now - m_frameWatch.movedAt < FrameSettledMs))
        return;
    ++m_frameWatch.moves;
    m_frameWatch.movedAt = now;
    m_widget->move(frame->topLeft() + by);
}

void Form::Unload()
{
    if (!m_loaded)
        return;
    qint16 cancel = 0;
    Form_QueryUnload(cancel, CloseReason::Program);
    if (cancel == 0)
        destroyWindow();
}

void Form::closedFromOutside(qint16 mode)
{
    // A close box held down repeats its request while the first QueryUnload
    // still runs (a goodbye, say): one answer is enough, and handlers nested
    // once per repeat would only pile up on the stack.
    if (!m_loaded || m_closingFromOutside)
        return;
    m_closingFromOutside = true;
    qint16 cancel = 0;
    Form_QueryUnload(cancel, mode);
    m_closingFromOutside = false;
    if (cancel == 0)
        destroyWindow();
}

void Form::keyDown(qint16 keyCode, qint16 shift)
{
    if (m_loaded)
        Form_KeyDown(keyCode, shift);
}

void Form::destroyWindow()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    for (auto& c : m_controls)
        c->destroy();
    FormWidget* w = m_widget;
    m_widget = nullptr;
    if (w->testAttribute(Qt::WA_WState_Created))
        destroyedWatch().shown.erase(quintptr(w->winId()));
    drawnFrame(w);
    w->destroying = true;
    w->hide();
    traceChange(name(), QString(), QStringLiteral("Loaded"), QStringLiteral("false"));
    destroyWhenSafe(w);
}

void Form::place()
{
    if (!m_widget)
        return;
    QPoint position(pixels(m_left), pixels(m_top));
    // Left and Top place the frame. Qt moves a window that has its native
    // window but is not shown yet by its client area: step inside the frame
    // the window manager said it will add.
    if (m_expectedFrame && !m_widget->isVisible() && m_widget->testAttribute(Qt::WA_WState_Created))
        position += QPoint(m_expectedFrame->left(), m_expectedFrame->top());
    m_widget->move(position);
}

void Form::keepOnScreen()
{
    if (!m_widget || !m_widget->isVisible() || !m_widget->screen())
        return;
    // A screen made smaller (a new resolution, a projector) may leave the
    // window partly off it, its buttons out of the mouse's reach: it comes
    // back, in the middle of what is left, its title bar on the screen.
    const QRect screen = m_widget->screen()->availableGeometry();
    const QRect frame = m_widget->frameGeometry();
    if (screen.contains(frame))
        return;
    const QPoint centred = screen.topLeft()
        + QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
    m_widget->move(std::max(centred.x(), screen.left()), std::max(centred.y(), screen.top()));
}

void Form::setLeft(double twips)
{
    m_left = twips;
    place();
    traceChange(name(), QString(), QStringLiteral("Left"), QString::number(twips));
}

void Form::setTop(double twips)
{
    m_top = twips;
    place();
    traceChange(name(), QString(), QStringLiteral("Top"), QString::number(twips));
}

QSize Form::outerSize() const
{
    if (!m_widget)
        return {pixels(m_design.clientWidth), pixels(m_design.clientHeight)};
    if (m_widget->isVisible())
        return m_widget->frameGeometry().size();
    // Not on the screen yet: the window manager has not framed it, but can
    // say what frame it will give.
    if (!m_expectedFrame)
        m_expectedFrame = expectedFrameMargins(m_widget);
    return m_widget->size().grownBy(*m_expectedFrame);
}

double Form::Width() const { return double(outerSize().width()) * TwipsPerPixel; }

double Form::Height() const { return double(outerSize().height()) * TwipsPerPixel; }

void Form::setBackColor(QRgb colour)
{
    m_backColor = colour & 0xFFFFFF;
    traceChange(
        name(), QString(), QStringLiteral("BackColor"), QColor::fromRgb(m_backColor).name(QColor::HexRgb).toUpper());
    if (m_widget)
        m_widget->repaint();
}

QWidget* Form::widget() const { return m_widget.data(); }

Control& Form::control(const QString& controlName) const
{
    for (const auto& c : m_controls)
        if (c->name() == controlName)
            return *c;
    throw std::logic_error("the window " + std::string(m_design.name) + " has no control " + controlName.toStdString());
}

void Form::paintSurface(QPainter& p, const QRect& area) const
{
    p.fillRect(area, QColor::fromRgb(m_backColor));
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (!(*it)->widget() && (*it)->Visible())
            (*it)->paint(p);
}

QString Form::toolTipAt(const QPoint& pos) const
{
    for (const auto& c : m_controls)
        if (!c->widget() && c->Visible() && c->design().toolTip && c->pixelRect().contains(pos))
            return QString::fromUtf8(c->design().toolTip);
    return {};
}

void Form::setTabOrder()
{
    std::vector<Control*> order;
    for (auto& c : m_controls)
        if (QWidget* w = c->widget()) {
            if (c->design().tabIndex >= 0)
                order.push_back(c.get());
            else
                w->setFocusPolicy(Qt::NoFocus);
        }
    std::sort(
        order.begin(), order.end(), [](Control* a, Control* b) { return a->design().tabIndex < b->design().tabIndex; });
    // A window with controls that take the focus is no Tab stop itself; one
    // without keeps the focus to receive the keys itself.
    if (!order.empty())
        m_widget->setFocusPolicy(Qt::NoFocus);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget(), order[i]->widget());
}

} // namespace fuwapomu
