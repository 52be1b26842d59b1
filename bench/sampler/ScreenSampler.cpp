#include "ScreenSampler.h"

#include "demo/Demoform.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"
#include "toolkit/Form.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace fuwapomu::screens {

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

namespace {

// Windows come and go under the sampler's feet; a request about one that has
// just gone is no error here, only a null answer.
int g_xErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++g_xErrors;
    return 0;
}

} // namespace

struct XScreen::Connection {
    Display* display = nullptr;
    Atom pidAtom = 0;
};

XScreen::XScreen(const std::string& display) : m_x(std::make_unique<Connection>())
{
    m_x->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!m_x->display)
        throw std::runtime_error("cannot open the X display " + display);
    XSetErrorHandler(countError);
    m_x->pidAtom = XInternAtom(m_x->display, "_NET_WM_PID", False);
}

XScreen::~XScreen()
{
    if (m_x->display)
        XCloseDisplay(m_x->display);
}

namespace {

std::optional<pid_t> windowPid(Display* d, Window w, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<pid_t> pid;
    if (data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

std::vector<Window> childrenOf(Display* d, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(d, w, &root, &parent, &children, &count) && children) {
        list.assign(children, children + count);
        XFree(children);
    }
    return list;
}

} // namespace

std::vector<ShownWindow> XScreen::windowsOf(pid_t pid)
{
    Display* d = m_x->display;
    const Window root = DefaultRootWindow(d);
    std::vector<ShownWindow> found;
    // Without a window manager the program's windows are children of the
    // root; with one, children of its frames.
    std::vector<Window> candidates;
    for (Window top : childrenOf(d, root)) {
        candidates.push_back(top);
        for (Window inner : childrenOf(d, top))
            candidates.push_back(inner);
    }
    for (Window w : candidates) {
        if (windowPid(d, w, m_x->pidAtom) != pid)
            continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable)
            continue;
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child))
            continue;
        found.push_back({w, QRect(x, y, attributes.width, attributes.height)});
    }
    return found;
}

std::optional<ShownWindow> XScreen::windowOf(pid_t pid, QSize client)
{
    for (const ShownWindow& w : windowsOf(pid))
        if (w.client.size() == client)
            return w;
    return std::nullopt;
}

QImage XScreen::grab(unsigned long window, const QRect& area)
{
    Display* d = m_x->display;
    const int errors = g_xErrors;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    XImage* image
        = XGetImage(d, window, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()), AllPlanes, ZPixmap);
    XSync(d, False);
    if (!image || g_xErrors != errors) {
        if (image)
            XDestroyImage(image);
        return {};
    }
    QImage pixels(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            line[x] = qRgb(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
        }
    }
    XDestroyImage(image);
    return pixels;
}

QImage XScreen::grabScreen()
{
    Display* d = m_x->display;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, root, &attributes))
        return {};
    return grab(root, QRect(0, 0, attributes.width, attributes.height));
}

Recording record(XScreen& screen, pid_t pid, QSize client, const std::vector<Aspect>& aspects, Clock::time_point start,
    const RecordOptions& options)
{
    Recording rec;
    const auto now = [&] { return msBetween(start, Clock::now()); };
    const auto period = std::chrono::milliseconds(options.periodMs);

    // The last moment the content was surely not there: when the last look
    // that did not find it began. A look takes a while on a busy server (the
    // window list is many round trips), so the look that finds the window
    // says nothing of when it came; the one before does.
    std::optional<double> notYet;
    if (options.contentNotBefore)
        notYet = msBetween(start, *options.contentNotBefore);
    std::optional<ShownWindow> window;
    for (;;) {
        const double looking = now();
        if ((window = screen.windowOf(pid, client)))
            break;
        notYet = looking;
        if (now() > options.timeoutMs) {
            rec.timedOut = true;
            return rec;
        }
        std::this_thread::sleep_for(period);
    }
    rec.mappedMs = now();

    QRect all;
    for (const Aspect& a : aspects)
        all |= a.area;
    std::vector<std::string> last(aspects.size());
    QImage previous;
    for (;;) {
        const double askedNow = now();
        const QImage shot = screen.grab(window->id, all);
        const double at = now();
        if (shot.isNull()) {
            rec.goneMs = at;
            return rec;
        }
        rec.lastSeen
            = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(askedNow));
        // Reading is the costly part; an unchanged area reads the same.
        if (shot != previous) {
            previous = shot;
            std::vector<std::string> values;
            for (const Aspect& a : aspects)
                values.push_back(a.read(shot.copy(a.area.translated(-all.topLeft()))));
            const bool allRead = std::none_of(values.begin(), values.end(), [](const auto& v) { return v.empty(); });
            if (rec.drawnMs < 0 && allRead) {
                rec.drawnMs = at;
                rec.notDrawnMs = notYet;
            }
            if (rec.drawnMs >= 0)
                for (size_t i = 0; i < aspects.size(); ++i)
                    if (!values[i].empty() && values[i] != last[i]) {
                        last[i] = values[i];
                        rec.changes.push_back({aspects[i].name, values[i], at});
                    }
        }
        if (rec.drawnMs < 0)
            notYet = askedNow;
        if (options.done && options.done(rec, at))
            return rec;
        // No animation of the program lasts a minute: a recording that does
        // not end by then waits for something that will not come.
        if (at > options.timeoutMs + 60000) {
            rec.timedOut = true;
            return rec;
        }
        std::this_thread::sleep_for(period);
    }
}

namespace {

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QRgb over(QRgb picture, QRgb back)
{
    const int a = qAlpha(picture);
    const auto mix = [a](int p, int b) { return (p * a + b * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(picture), qRed(back)), mix(qGreen(picture), qGreen(back)), mix(qBlue(picture), qBlue(back)));
}

// Blending rounds differently in the toolkit's painter; a few steps a channel.
constexpr int Tolerance = 6;
// A picture is recognised when at most this share of its pixels differ.
constexpr double MismatchShare = 0.01;

QImage picture(const QString& asset)
{
    return LoadPicture(asset, 1.0).pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The area `seen` against `expected` drawn at `at` over a plain back colour:
// the pixels that differ, stopping early once past `enough`.
int mismatch(const QImage& seen, const QImage& expected, QPoint at, QRgb back, int enough)
{
    int count = 0;
    for (int y = 0; y < seen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        const int py = y - at.y();
        for (int x = 0; x < seen.width(); ++x) {
            const int px = x - at.x();
            QRgb want = back;
            if (py >= 0 && px >= 0 && py < expected.height() && px < expected.width())
                want = over(expected.pixel(px, py), back);
            if (channelDistance(line[x], want) > Tolerance && ++count > enough)
                return count;
        }
    }
    return count;
}

// A state of an area: a picture drawn at a place over a plain colour.
struct Candidate {
    std::string name;
    QImage picture;
    QPoint at;
    QRgb back;
};

// The state the area shows: the closest candidate, if it is close enough.
// Two states may differ in few pixels (a mouth open or closed), so the
// closest wins, not the first that is near enough.
std::string closest(const QImage& seen, const std::vector<Candidate>& candidates)
{
    const int allowed = int(seen.width() * seen.height() * MismatchShare);
    int best = allowed + 1;
    std::string found;
    for (const Candidate& c : candidates) {
        const int m = mismatch(seen, c.picture, c.at, c.back, best - 1);
        if (m < best) {
            best = m;
            found = c.name;
        }
    }
    return found;
}

// The pictures of a control array of frame stores, named by index.
struct Frame {
    std::string index;
    QImage picture;
};

std::vector<Frame> framesOf(const ControlArray<Image>& stores)
{
    std::vector<Frame> frames;
    for (const Image* store : stores.members())
        frames.push_back({std::to_string(store->Index()), picture(QString::fromUtf8(store->design().text))});
    return frames;
}

QString hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QSize clientSize(const Form& form)
{
    // Before it is loaded a window's outer size is its client area.
    return {pixels(form.Width()), pixels(form.Height())};
}

QRect controlRect(const Form& form, const QString& control) { return designedRect(form.control(control).design()); }
QPoint controlCentre(const Form& form, const QString& control) { return controlRect(form, control).center(); }

std::vector<Aspect> demoAspects()
{
    const Demoform& demo = Demoform::instance();
    const QRect stage = controlRect(demo, QStringLiteral("Image1"));
    const std::vector<Frame> frames = framesOf(demo.Image2);
    // A spot of bare window between the left edge and the stage.
    const QRect spot(stage.left() / 2, 0, 1, 1);
    const QRect column(stage.left(), 0, stage.width(), stage.height());
    const QRect both = spot | column;

    Aspect colour{"colour", spot, [](const QImage& px) { return hex(px.pixel(0, 0)).toStdString(); }};
    // The stage is as tall as the tallest frame; a frame stands on it at a
    // height of its own, so each frame is looked for at every height, over
    // the window's colour of the moment.
    Aspect frame{"frame", both, [frames, spot, column, both](const QImage& px) {
                     const QRgb back = px.pixel(spot.topLeft() - both.topLeft());
                     std::vector<Candidate> candidates;
                     for (const Frame& f : frames)
                         for (int top = 0; top + f.picture.height() <= column.height(); ++top)
                             candidates.push_back({f.index, f.picture, QPoint(0, top), back});
                     return closest(px.copy(column.translated(-both.topLeft())), candidates);
                 }};
    return {frame, colour};
}

std::vector<Aspect> selectionAspects()
{
    const SentakuGamen& form = SentakuGamen::instance();
    const ControlDesign& patchDesign = form.control(QStringLiteral("Picture1")).design();
    const ControlDesign& portraitDesign = form.control(QStringLiteral("Image1")).design();
    const QRect patch = designedRect(patchDesign);
    const QRect portrait = designedRect(portraitDesign);
    const QImage patchPicture = picture(QString::fromUtf8(patchDesign.text));
    const QImage portraitPicture = picture(QString::fromUtf8(portraitDesign.text));
    const QRgb boxBack = QRgb(patchDesign.backColor);
    const QRgb windowBack = form.BackColor();
    const QPoint portraitAt = portrait.topLeft() - patch.topLeft();
    return {
        {"mouth", patch, [=](const QImage& px) {
             return closest(px,
                 {{"closed", patchPicture, QPoint(0, 0), boxBack}, {"open", portraitPicture, portraitAt, windowBack}});
         }}};
}

std::vector<Aspect> drillAspects()
{
    const MainGamen& form = MainGamen::instance();
    const std::vector<Frame> frames = framesOf(form.Image2);
    QSize size;
    for (const Frame& f : frames)
        size = size.expandedTo(f.picture.size());
    // Inside the mascot frame's sunken border, two pixels wide.
    constexpr int Border = 2;
    const QRect inside(controlRect(form, QStringLiteral("Image1")).topLeft() + QPoint(Border, Border), size);
    const QRgb back = form.BackColor();
    std::vector<Candidate> candidates{{"empty", QImage(), QPoint(0, 0), back}};
    for (const Frame& f : frames)
        candidates.push_back({f.index, f.picture, QPoint(0, 0), back});
    return {{"mascot", inside, [=](const QImage& px) { return closest(px, candidates); }}};
}

} // namespace fuwapomu::screens
