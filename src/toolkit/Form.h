#pragma once
// A window of the program: one instance for the whole run, loaded from its
// layout table, shown, and unloaded again as often as the program likes.
// Subclasses give the table, bind their controls by name and override the
// window's events.

#include "toolkit/Controls.h"
#include "toolkit/Layout.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace fuwapomu {

class FormWidget;

// Why a window is being unloaded, as its QueryUnload event is told.
namespace CloseReason {
constexpr qint16 CloseBox = 0; // close box or window menu
constexpr qint16 Program = 1; // the program's own Unload
constexpr qint16 Shutdown = 2; // the desktop session ends
constexpr qint16 OtherProgram = 3; // closed by some other program
} // namespace CloseReason

// Modifier bits of KeyDown's Shift argument.
namespace ShiftMask {
constexpr qint16 Shift = 1;
constexpr qint16 Ctrl = 2;
constexpr qint16 Alt = 4;
} // namespace ShiftMask

class Form {
public:
    Form(const FormDesign& design, std::span<const ControlDesign> controls);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormDesign& design() const { return m_design; }
    QString name() const { return QString::fromUtf8(m_design.name); }
    QString caption() const { return QString::fromUtf8(m_design.caption); }

    // Builds the window from its table and runs its Load event, without showing it.
    void Load();
    // Shows the window (modeless, no owner), loading it first if need be.
    void Show();
    // Raises QueryUnload(Cancel, 1), then destroys the window. A window that
    // is not loaded is left alone.
    void Unload();
    bool isLoaded() const { return m_loaded; }

    void setLeft(double twips);
    void setTop(double twips);
    // The window's outer size, frame included, in twips.
    double Width() const;
    double Height() const;

    QRgb BackColor() const { return m_backColor; }
    // Repaints at once.
    void setBackColor(QRgb colour);

    // The Qt window while the window is loaded (tests and screenshots).
    QWidget* widget() const;
    Control& control(const QString& name) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return m_controls; }

protected:
    virtual void Form_Load() { }
    virtual void Form_QueryUnload(qint16& Cancel, qint16 UnloadMode)
    {
        Q_UNUSED(Cancel);
        Q_UNUSED(UnloadMode);
    }
    virtual void Form_KeyDown(qint16 KeyCode, qint16 Shift)
    {
        Q_UNUSED(KeyCode);
        Q_UNUSED(Shift);
    }

    template <class T> T& single(const char* name) const { return dynamic_cast<T&>(control(QString::fromUtf8(name))); }
    template <class T> ControlArray<T> array(const char* name) const
    {
        std::vector<T*> members;
        for (const auto& c : m_controls)
            if (c->design().index >= 0 && qstrcmp(c->design().name, name) == 0)
                members.push_back(&dynamic_cast<T&>(*c));
        if (members.empty())
            throw std::logic_error(std::string("no control array ") + name);
        return ControlArray<T>(std::move(members));
    }

private:
    friend class FormWidget;
    friend class Control;
    void closedFromOutside(qint16 mode);
    void keyDown(qint16 keyCode, qint16 shift);
    void destroyWindow();
    void paintSurface(QPainter& p, const QRect& area) const;
    QString toolTipAt(const QPoint& pos) const;
    void setTabOrder();
    QSize outerSize() const;
    void place();
    void keepOnScreen();
    void watchFrame();
    void checkFrame();

    const FormDesign& m_design;
    std::vector<std::unique_ptr<Control>> m_controls;
    QPointer<FormWidget> m_widget;
    bool m_loaded = false;
    bool m_closingFromOutside = false;
    // Where the window manager has drawn the frame, watched for a while after Show.
    struct FrameWatch {
        bool active = false;
        int moves = 0;
        qint64 shownAt = -1, firstSeenAt = -1, movedAt = -1, inPlaceSince = -1;
    } m_frameWatch;
    QRgb m_backColor;
    double m_left = 0, m_top = 0;
    mutable std::optional<QMargins> m_expectedFrame;
};

} // namespace fuwapomu
