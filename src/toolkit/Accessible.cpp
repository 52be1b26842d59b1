#include "toolkit/Accessible.h"

#include "toolkit/Clock.h"
#include "toolkit/Seams.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace fuwapomu {

namespace {
// What assistive technology sees of a stand-in: a static text that can be
// read whole or in parts, or a picture known by its name.
class StandInInterface final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StandInInterface(AccessibleStandIn* standIn)
        : QAccessibleWidget(
            standIn, standIn->role() == AccessibleStandIn::Role::Text ? QAccessible::StaticText : QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && standIn()->accessibleName().isEmpty() && isText())
            return standIn()->text();
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && isText())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Read-only text without a cursor or a selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override { return standIn()->text().mid(start, end - start); }
    int characterCount() const override { return int(standIn()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = 0;
        *end = offset < 0 ? 0 : characterCount();
        return {};
    }

private:
    AccessibleStandIn* standIn() const { return static_cast<AccessibleStandIn*>(object()); }
    bool isText() const { return standIn()->role() == AccessibleStandIn::Role::Text; }
};

// Whether something has read an announcement in this run: a screen reader
// that does. Without one the bus may still be on (many desktops keep it on),
// and the end of the program must not wait for nobody.
bool g_readerReads = false;

// One announcement: an object of its own whose name is the sentence. It is
// no widget on purpose: a widget tells the bus that it no longer shows
// whenever its window hides, and a screen reader that has not yet handled
// the notice's appearance by then (Orca 48 handles the events of a program
// that sleeps between its steps seconds late) drops the appearance as out of
// date and never says the sentence. A notice appears once, when it is made,
// and the bus hears nothing more of it.
class Notice final : public QObject {
public:
    Notice(QWidget* window, const QString& words) : QObject(window), m_window(window), m_words(words) { }

    QString words() const { return m_words; }
    // The window the sentence was said on, while it exists.
    QWidget* window() const { return m_window; }
    // Whether a reader has asked for the words since the notice was shown.
    bool read = false;

private:
    QPointer<QWidget> m_window;
    QString m_words;
};

class NoticeInterface final : public QAccessibleObject {
public:
    explicit NoticeInterface(Notice* notice) : QAccessibleObject(notice) { }

    QAccessible::Role role() const override { return QAccessible::Notification; }
    // Showing, visible and nothing else, for as long as it lives.
    QAccessible::State state() const override { return {}; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QString();
        notice()->read = true;
        g_readerReads = true;
        return notice()->words();
    }

    QAccessibleInterface* parent() const override
    {
        if (QWidget* window = notice()->window())
            return QAccessible::queryAccessibleInterface(window);
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    Notice* notice() const { return static_cast<Notice*>(object()); }
};

QAccessibleInterface* standInFactory(const QString&, QObject* object)
{
    if (auto* standIn = dynamic_cast<AccessibleStandIn*>(object))
        return new StandInInterface(standIn);
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new NoticeInterface(notice);
    return nullptr;
}

void installFactory()
{
    static const bool installed = (QAccessible::installFactory(standInFactory), true);
    Q_UNUSED(installed);
}

QPointer<Notice> g_lastNotice;

bool listening()
{
    if (const bool* standIn = seams::assistiveTechnology.standIn())
        return *standIn;
    return QAccessible::isActive();
}

// When the program last answered a call from the accessibility bus: each
// arrives as a queued call on the window thread.
class BusActivity final : public QObject {
public:
    qint64 lastAt = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MetaCall)
            lastAt = clock().now();
        return false;
    }
};

BusActivity& busActivity()
{
    static BusActivity* const activity = [] {
        auto* a = new BusActivity;
        QCoreApplication::instance()->installEventFilter(a);
        return a;
    }();
    return *activity;
}

// A holder's notices, oldest first.
std::vector<Notice*> noticesOf(const QObject* holder)
{
    std::vector<Notice*> notices;
    for (QObject* child : holder->children())
        if (auto* notice = dynamic_cast<Notice*>(child))
            notices.push_back(notice);
    return notices;
}

// Keeps the newest KeptAnnouncements notices of a holder and deletes the rest.
void dropOldNotices(const QObject* holder)
{
    const std::vector<Notice*> notices = noticesOf(holder);
    for (size_t i = 0; i + KeptAnnouncements < notices.size(); ++i)
        delete notices[i];
}

// Where the notices of a hidden window go on being read: an object that
// lives as long as the program.
QObject* keeper()
{
    static QObject* const holder = new QObject;
    return holder;
}

// Moves a window's notices to the keeper when the window is hidden, before it
// is destroyed.
class WindowWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && !e->spontaneous()) {
            auto* window = static_cast<QWidget*>(watched);
            for (Notice* notice : noticesOf(window))
                notice->setParent(keeper());
            dropOldNotices(keeper());
        }
        return false;
    }
};
} // namespace

void Announce(QWidget* window, const QString& words)
{
    if (!window || !listening())
        return;
    installFactory();
    busActivity();
    const QObjectList& children = window->children();
    if (std::none_of(children.begin(), children.end(), [](QObject* c) { return dynamic_cast<WindowWatch*>(c); }))
        window->installEventFilter(new WindowWatch(window));
    auto* notice = new Notice(window, words);
    dropOldNotices(window);
    // Tells the bus the notice appeared (state "showing").
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    notice->read = false;
    g_lastNotice = notice;
}

void LetLastAnnouncementBeHeard(quint32 waitMs)
{
    if (!listening() || !g_readerReads || !g_lastNotice)
        return;
    // The child sees the program end now; only the screen reader still reads.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    Clock& c = clock();
    const qint64 deadline = c.now() + waitMs;
    // Once it has the words the reader goes on asking (the notice's role, its
    // window, what else it says) before it speaks: the program ends when the
    // reader has read the notice and has then asked nothing for a while.
    constexpr qint64 QuietMs = 1000;
    constexpr quint32 PollMs = 20;
    while (c.now() < deadline && g_lastNotice
        && !(g_lastNotice->read && c.now() - busActivity().lastAt >= QuietMs)) {
        c.sleep(PollMs);
        c.processEvents();
    }
}

AccessibleStandIn::AccessibleStandIn(QWidget* surface, Role role, const QRect& rect, const QString& text)
    : QWidget(surface), m_role(role), m_text(words(text))
{
    installFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
}

QString AccessibleStandIn::words(const QString& text)
{
    QString w = text;
    return w.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void AccessibleStandIn::setText(const QString& text)
{
    const QString now = words(text);
    if (now == m_text)
        return;
    const QString old = m_text;
    m_text = now;
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent update(this, 0, old, m_text);
    QAccessible::updateAccessibility(&update);
    if (accessibleName().isEmpty()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

} // namespace fuwapomu
