#pragma once
// Labels and pictures are painted on their window's surface and have no
// widget of their own, so assistive technology would not see them. Each gets a
// stand-in while its window is loaded: an empty widget over the control's
// rectangle that paints nothing and lets the mouse through, and that tells
// the accessibility bus the control's role, its name and, for text, every
// change of it, so a screen reader can read what a label says when it says it.

#include <QString>
#include <QWidget>

namespace fuwapomu {

class AccessibleStandIn final : public QWidget {
public:
    enum class Role { Text, Picture };

    AccessibleStandIn(QWidget* surface, Role role, const QRect& rect, const QString& text = {});

    Role role() const { return m_role; }
    // A text's words as a reader reads them: line breaks as "\n".
    QString text() const { return m_text; }
    // Announces the change to assistive technology when its text differs.
    void setText(const QString& text);

private:
    static QString words(const QString& text);

    Role m_role;
    QString m_text;
};

} // namespace fuwapomu
