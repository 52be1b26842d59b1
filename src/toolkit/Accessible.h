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

// Sentences for a screen reader only. A screen reader says a label's new text
// only when the label has the focus, and the focus must stay in the child's
// answer box; so each sentence becomes a notification of its own: an object
// on the window, no widget (nothing is seen, nothing takes the focus or a
// click), that the bus sees appear and that stays showing when its window
// hides; the screen reader announces its appearance. A screen reader handles
// an announcement up to a second or so after it was made and reads the
// words then, so every sentence keeps its own object and its words: a newer
// one never overwrites an older one, and the last few outlive their window.
// Nothing is made while no assistive technology listens.
void Announce(QWidget* window, const QString& words);

// How many announcements stay readable after newer ones, per window and after
// their window is gone.
constexpr int KeptAnnouncements = 8;

// Called by End: where a screen reader reads the announcements, hides the
// windows and gives it up to waitMs to read the last one and finish with it.
void LetLastAnnouncementBeHeard(quint32 waitMs);

} // namespace fuwapomu
