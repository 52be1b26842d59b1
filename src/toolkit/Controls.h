#pragma once
// The controls a window is built of. Each keeps its own state (caption,
// visibility, picture, ...) for the life of the program; while its window is
// loaded it shows that state, either painted on the window's surface
// (labels, pictures, shapes, lines) or as a child widget of its own (buttons,
// text boxes, picture boxes), which always lies above the painted ones.

#include "toolkit/Accessible.h"
#include "toolkit/Layout.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QPainter;
class QWidget;
class QFont;

namespace fuwapomu {

class Form;

// A picture as a control holds it: the pixels and the asset they came from.
struct Picture {
    QPixmap pixmap;
    QString asset;
    bool isNull() const { return pixmap.isNull(); }
};

// The rectangle a control's table entry gives it, in pixels.
QRect designedRect(const ControlDesign& design);

class Control {
public:
    Control(Form& form, const ControlDesign& design);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const ControlDesign& design() const { return m_design; }
    // "PiPiSerif", or "syou(1)" for a member of a control array.
    QString name() const;
    qint16 Index() const { return qint16(m_design.index); }

    bool Visible() const { return m_visible; }
    void setVisible(bool visible);

    // Back to the table's state; called when the window is loaded.
    virtual void reset();
    // Windowed controls make and drop their child widget; labels and named
    // pictures their stand-in for assistive technology.
    virtual void create(QWidget*) { }
    virtual void destroy() { m_standIn = nullptr; }
    virtual QWidget* widget() const { return nullptr; }
    // Controls painted on the window's surface.
    virtual void paint(QPainter&) const { }
    virtual QRect pixelRect() const;

protected:
    void changed(const QString& property, const QString& value);
    // Marks the control's place (with its border) for the window's next paint.
    void scheduleRepaint() const;
    QFont font() const;

    // Painted controls: what assistive technology sees of them.
    void createStandIn(QWidget* surface, AccessibleStandIn::Role role, const QString& text = {});

    Form& m_form;
    const ControlDesign& m_design;
    bool m_visible = true;
    QPointer<AccessibleStandIn> m_standIn;
};

class Label final : public Control {
public:
    using Control::Control;
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    void reset() override;
    void create(QWidget* surface) override;
    void paint(QPainter& p) const override;

private:
    QString m_caption;
};

class CommandButton final : public Control {
public:
    using Control::Control;
    QString Caption() const { return m_caption; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void onClick(std::function<void()> handler) { m_click = std::move(handler); }
    void reset() override;
    void create(QWidget* surface) override;
    void destroy() override;
    QWidget* widget() const override;

private:
    QString m_caption;
    bool m_enabled = true;
    std::function<void()> m_click;
    QPointer<QWidget> m_widget;
};

// KeyAscii of the Enter key, and the value that keeps a key out of a text box.
constexpr qint16 KeyAsciiEnter = 13;
constexpr qint16 KeyAsciiDiscard = 0;

class TextBox final : public Control {
public:
    using Control::Control;
    // The most characters a box takes. No answer needs more than a few; the
    // whole text is laid out anew at every blink of the cursor, and with Qt's
    // own limit of 32767 a full box kept 1.5 % of a core busy.
    static constexpr int MaxLength = 1024;
    QString Text() const;
    void setText(const QString& text);
    void SetFocus();
    // KeyAscii is the character of the key (13 for Enter); a handler that
    // sets it to 0 keeps the key out of the box.
    void onKeyPress(std::function<void(qint16& KeyAscii)> handler) { m_keyPress = std::move(handler); }
    void reset() override;
    void create(QWidget* surface) override;
    void destroy() override;
    QWidget* widget() const override;

private:
    friend class EntryWidget;
    void keyPress(qint16& keyAscii);
    void edited(const QString& text);

    QString m_text;
    std::function<void(qint16&)> m_keyPress;
    QPointer<QWidget> m_widget;
};

class PictureBox final : public Control {
public:
    using Control::Control;
    void reset() override;
    void create(QWidget* surface) override;
    void destroy() override;
    QWidget* widget() const override;
    const Picture& picture() const { return m_picture; }

private:
    Picture m_picture;
    QPointer<QWidget> m_widget;
};

class Image final : public Control {
public:
    using Control::Control;
    const Picture& picture() const { return m_picture; }
    // Takes the picture another control holds (which keeps it) and its size.
    void setPicture(const Picture& picture);
    double Top() const { return m_top; }
    void setTop(double twips);
    void reset() override;
    void create(QWidget* surface) override;
    void paint(QPainter& p) const override;
    QRect pixelRect() const override;

private:
    Picture m_picture;
    double m_top = 0;
};

class Shape final : public Control {
public:
    using Control::Control;
    void paint(QPainter& p) const override;
};

class Line final : public Control {
public:
    using Control::Control;
    void paint(QPainter& p) const override;
    QRect pixelRect() const override;
};

// The members of a control array, addressed by their index.
template <class T> class ControlArray {
public:
    ControlArray() = default;
    explicit ControlArray(std::vector<T*> members) : m_members(std::move(members)) { }
    T& operator()(int index) const
    {
        for (T* m : m_members)
            if (m->Index() == index)
                return *m;
        throw std::out_of_range("no member " + std::to_string(index) + " in a control array");
    }
    const std::vector<T*>& members() const { return m_members; }

private:
    std::vector<T*> m_members;
};

} // namespace fuwapomu
