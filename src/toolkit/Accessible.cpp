#include "toolkit/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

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

QAccessibleInterface* standInFactory(const QString&, QObject* object)
{
    if (auto* standIn = dynamic_cast<AccessibleStandIn*>(object))
        return new StandInInterface(standIn);
    return nullptr;
}
} // namespace

AccessibleStandIn::AccessibleStandIn(QWidget* surface, Role role, const QRect& rect, const QString& text)
    : QWidget(surface), m_role(role), m_text(words(text))
{
    static const bool installed = (QAccessible::installFactory(standInFactory), true);
    Q_UNUSED(installed);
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
