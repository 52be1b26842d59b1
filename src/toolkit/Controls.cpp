#include "toolkit/Controls.h"

#include "toolkit/Form.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"
#include "toolkit/Trace.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>
#include <climits>

namespace fuwapomu {

namespace {
QColor colour(Color c, Color fallback) { return QColor::fromRgb(QRgb(c == DefaultColor ? fallback : c)); }

qreal windowPixelRatio() { return qApp ? qGuiApp->devicePixelRatio() : 1.0; }

Qt::Alignment alignment(Align a)
{
    switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// The desktop's three-dimensional sunken border, two pixels wide, inside r:
// dark above and left, light below and right.
void paintSunkenBorder(QPainter& p, const QRect& r)
{
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(x0, y0, x1 - 1, y0);
    p.drawLine(x0, y0, x0, y1 - 1);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(x0 + 1, y0 + 1, x1 - 2, y0 + 1);
    p.drawLine(x0 + 1, y0 + 1, x0 + 1, y1 - 2);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, y0, x1, y1);
    p.setPen(QColor(0xD4, 0xD0, 0xC8));
    p.drawLine(x0 + 1, y1 - 1, x1 - 1, y1 - 1);
    p.drawLine(x1 - 1, y0 + 1, x1 - 1, y1 - 1);
    p.restore();
}
constexpr int SunkenBorderWidth = 2;

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A push button whose caption wraps onto several lines when it is wider than the button.
class ButtonWidget final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
};

class PictureBoxWidget final : public QWidget {
public:
    PictureBoxWidget(QWidget* parent, const PictureBox& box) : QWidget(parent), m_box(box) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), colour(m_box.design().backColor, SystemColor::Window));
        p.drawPixmap(0, 0, m_box.picture().pixmap);
    }

private:
    const PictureBox& m_box;
};
} // namespace

// The answer box: raises KeyPress for every key that types a character, and
// for Enter, before the key reaches the box. It has the desktop's sunken
// border, and draws a text wider than itself narrower, so that every digit
// a child types stays in sight.
class EntryWidget final : public QLineEdit {
public:
    EntryWidget(QWidget* parent, TextBox& box, const QFont& font) : QLineEdit(parent), m_box(box), m_font(font)
    {
        setFrame(false);
        setTextMargins(SunkenBorderWidth + 1, SunkenBorderWidth, SunkenBorderWidth + 1, SunkenBorderWidth);
        setFont(m_font);
        setMaxLength(TextBox::MaxLength);
        QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { fitText(text); });
    }

    // The narrowest a text is drawn, as a percentage of the font's width;
    // a longer text scrolls as usual.
    static constexpr int NarrowestStretch = 50;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QLineEdit::paintEvent(e);
        QPainter p(this);
        paintComposingMark(p);
        paintSunkenBorder(p, rect());
    }

    // What an input method is composing: it is not in the box's text yet.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        m_composing = e->preeditString();
        m_composingCursor = m_composing.size();
        for (const QInputMethodEvent::Attribute& a : e->attributes())
            if (a.type == QInputMethodEvent::Cursor)
                m_composingCursor = std::clamp(a.start, 0, int(m_composing.size()));
        QLineEdit::inputMethodEvent(e);
        update();
    }

    // Text being composed is underlined, as desktops mark it, so that a child
    // sees that Enter has yet to take it. The box's big font would put the
    // font's own underline below the box: this one lies inside the border.
    void paintComposingMark(QPainter& p) const
    {
        if (m_composing.isEmpty())
            return;
        const QFontMetrics metrics = fontMetrics();
        const int cursorX = cursorRect().center().x();
        const int start = cursorX - metrics.horizontalAdvance(m_composing.left(m_composingCursor));
        const int end = start + metrics.horizontalAdvance(m_composing);
        const int inner = SunkenBorderWidth;
        const int left = std::max(start, inner), right = std::min(end, width() - inner);
        const int y = height() - inner - ComposingMarkWidth - 1;
        if (right > left)
            p.fillRect(QRect(left, y, right - left, ComposingMarkWidth), palette().color(QPalette::Text));
    }

    void fitText(const QString& text)
    {
        // Room for the text and the cursor between the margins.
        const int room = width() - 2 * (SunkenBorderWidth + 1) - 2;
        const int natural = QFontMetrics(m_font).horizontalAdvance(text);
        QFont f = m_font;
        if (natural > room && room > 0)
            f.setStretch(std::max(NarrowestStretch, room * 100 / natural));
        if (f != font())
            setFont(f);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        qint16 keyAscii = 0;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            keyAscii = KeyAsciiEnter;
        else if (!e->text().isEmpty())
            keyAscii = qint16(e->text().at(0).unicode());
        else {
            QLineEdit::keyPressEvent(e);
            return;
        }
        const qint16 typed = keyAscii;
        m_box.keyPress(keyAscii);
        if (keyAscii == KeyAsciiDiscard) {
            e->accept();
            return;
        }
        if (keyAscii != typed) {
            insert(QString(QChar(char16_t(keyAscii))));
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    static constexpr int ComposingMarkWidth = 2;
    TextBox& m_box;
    const QFont m_font;
    QString m_composing;
    int m_composingCursor = 0;
};

Control::Control(Form& form, const ControlDesign& design)
    : m_form(form), m_design(design), m_visible(design.visible) { }

Control::~Control() = default;

QString Control::name() const
{
    const QString n = QString::fromUtf8(m_design.name);
    return m_design.index >= 0 ? n + QLatin1Char('(') + QString::number(m_design.index) + QLatin1Char(')') : n;
}

void Control::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    scheduleRepaint();
    m_visible = visible;
    if (QWidget* w = widget())
        w->setVisible(visible);
    if (m_standIn)
        m_standIn->setVisible(visible);
    scheduleRepaint();
    changed(QStringLiteral("Visible"), boolText(visible));
}

void Control::reset() { m_visible = m_design.visible; }

QRect designedRect(const ControlDesign& design)
{
    return {pixels(design.left), pixels(design.top), pixels(design.width), pixels(design.height)};
}

QRect Control::pixelRect() const { return designedRect(m_design); }

void Control::changed(const QString& property, const QString& value)
{
    traceChange(m_form.name(), name(), property, value);
}

void Control::scheduleRepaint() const
{
    if (QWidget* surface = m_form.widget(); surface && !widget()) {
        const int margin = m_design.borderWidth + 1;
        surface->update(pixelRect().adjusted(-margin, -margin, margin, margin));
    }
}

QFont Control::font() const { return makeFont(m_design.font); }

void Control::createStandIn(QWidget* surface, AccessibleStandIn::Role role, const QString& text)
{
    m_standIn = new AccessibleStandIn(surface, role, pixelRect(), text);
    if (m_design.accessibleName)
        m_standIn->setAccessibleName(QString::fromUtf8(m_design.accessibleName));
    m_standIn->setVisible(m_visible);
}

void Label::setCaption(const QString& caption)
{
    m_caption = caption;
    scheduleRepaint();
    if (m_standIn)
        m_standIn->setText(caption);
    changed(QStringLiteral("Caption"), caption);
}

void Label::reset()
{
    Control::reset();
    m_caption = QString::fromUtf8(m_design.text);
}

void Label::create(QWidget* surface) { createStandIn(surface, AccessibleStandIn::Role::Text, m_caption); }

// Where a line's baseline lies below its top, as a share of the font's pixel
// size (about a font's ascent). Fixed rather than read from the font, so the
// lines stand where they do whichever face stands in for the designed one.
constexpr qreal BaselineDepth = 0.86;

void Label::paint(QPainter& p) const
{
    const QRect r = pixelRect();
    p.save();
    p.setClipRect(r);
    if (!m_design.transparent)
        p.fillRect(r, colour(m_design.backColor, SystemColor::ButtonFace));
    p.setPen(colour(m_design.foreColor, SystemColor::ButtonText));
    const QFont f = font();
    p.setFont(f);
    // Lines stand one pixel more than the font's size apart, as the windows
    // were designed: many fonts' own line spacing is wider and would push
    // the last line of a long caption out of the shape drawn around it.
    const int lineHeight = f.pixelSize() + 1;
    const qreal baseline = f.pixelSize() * BaselineDepth;
    QTextOption option(alignment(m_design.align));
    // Japanese breaks between any two characters by the Unicode rules; a number
    // is never split, even when it is a little wider than its label.
    option.setWrapMode(QTextOption::WordWrap);
    int y = r.top();
    for (const QString& paragraph : m_caption.split(QStringLiteral("\r\n"))) {
        QTextLayout layout(paragraph, f, p.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(r.width());
            line.setPosition(QPointF(0, y + baseline - line.ascent()));
            y += lineHeight;
        }
        layout.endLayout();
        layout.draw(&p, QPointF(r.left(), 0));
    }
    p.restore();
}

void CommandButton::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
    changed(QStringLiteral("Enabled"), boolText(enabled));
}

void CommandButton::reset()
{
    Control::reset();
    m_caption = QString::fromUtf8(m_design.text);
    m_enabled = true;
}

void CommandButton::create(QWidget* surface)
{
    auto* button = new ButtonWidget(m_caption, surface);
    button->setGeometry(pixelRect());
    button->setFont(font());
    button->setEnabled(m_enabled);
    button->setVisible(m_visible);
    button->setAutoDefault(true); // Enter on a focused button presses it
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (m_click)
            dispatch(m_click);
    });
    m_widget = button;
}

void CommandButton::destroy() { m_widget = nullptr; }

QWidget* CommandButton::widget() const { return m_widget.data(); }

QString TextBox::Text() const { return m_text; }

void TextBox::setText(const QString& text)
{
    m_text = text;
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget.data()))
        edit->setText(text);
    changed(QStringLiteral("Text"), text);
}

void TextBox::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
    changed(QStringLiteral("Focus"), QStringLiteral("true"));
}

void TextBox::reset()
{
    Control::reset();
    m_text = QString::fromUtf8(m_design.text);
}

void TextBox::create(QWidget* surface)
{
    auto* edit = new EntryWidget(surface, *this, font());
    edit->setGeometry(pixelRect());
    edit->setAlignment(alignment(m_design.align) | Qt::AlignVCenter);
    edit->setText(m_text);
    if (m_design.accessibleName)
        edit->setAccessibleName(QString::fromUtf8(m_design.accessibleName));
    edit->setVisible(m_visible);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) { edited(text); });
    m_widget = edit;
}

void TextBox::destroy() { m_widget = nullptr; }

QWidget* TextBox::widget() const { return m_widget.data(); }

void TextBox::keyPress(qint16& keyAscii)
{
    if (m_keyPress)
        dispatch([&] { m_keyPress(keyAscii); });
}

void TextBox::edited(const QString& text)
{
    m_text = text;
    changed(QStringLiteral("Text"), text);
}

void PictureBox::reset()
{
    Control::reset();
    m_picture = *m_design.text ? LoadPicture(QString::fromUtf8(m_design.text), windowPixelRatio()) : Picture{};
}

void PictureBox::create(QWidget* surface)
{
    auto* box = new PictureBoxWidget(surface, *this);
    box->setGeometry(pixelRect());
    box->setFocusPolicy(Qt::NoFocus);
    box->setVisible(m_visible);
    m_widget = box;
}

void PictureBox::destroy() { m_widget = nullptr; }

QWidget* PictureBox::widget() const { return m_widget.data(); }

void Image::setPicture(const Picture& picture)
{
    scheduleRepaint();
    m_picture = picture;
    scheduleRepaint();
    if (m_standIn)
        m_standIn->setGeometry(pixelRect());
    changed(QStringLiteral("Picture"), picture.asset);
}

void Image::setTop(double twips)
{
    scheduleRepaint();
    m_top = twips;
    scheduleRepaint();
    if (m_standIn)
        m_standIn->setGeometry(pixelRect());
    changed(QStringLiteral("Top"), QString::number(twips));
}

void Image::reset()
{
    Control::reset();
    m_top = m_design.top;
    m_picture = *m_design.text ? LoadPicture(QString::fromUtf8(m_design.text), windowPixelRatio()) : Picture{};
}

void Image::create(QWidget* surface)
{
    // Only a picture with a name means something to the child; the frame
    // stores below the window do not.
    if (m_design.accessibleName)
        createStandIn(surface, AccessibleStandIn::Role::Picture);
}

QRect Image::pixelRect() const
{
    const int border = m_design.sunkenBorder ? SunkenBorderWidth : 0;
    const QPoint topLeft(pixels(m_design.left), pixels(m_top));
    if (m_picture.isNull())
        return {topLeft, QSize(pixels(m_design.width), pixels(m_design.height))};
    const QSize size = m_picture.pixmap.deviceIndependentSize().toSize();
    return {topLeft, size + QSize(2 * border, 2 * border)};
}

void Image::paint(QPainter& p) const
{
    const QRect r = pixelRect();
    if (m_design.sunkenBorder)
        paintSunkenBorder(p, r);
    if (!m_picture.isNull()) {
        const int border = m_design.sunkenBorder ? SunkenBorderWidth : 0;
        p.drawPixmap(r.topLeft() + QPoint(border, border), m_picture.pixmap);
    }
}

void Shape::paint(QPainter& p) const
{
    const QRect r = pixelRect();
    const int width = m_design.borderWidth;
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen pen(colour(m_design.foreColor, SystemColor::WindowText));
    pen.setWidth(width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    const qreal inset = width / 2.0;
    switch (m_design.shape) {
    case ShapeKind::Circle: {
        const int d = std::min(r.width(), r.height());
        const QRectF square(r.x() + (r.width() - d) / 2.0, r.y() + (r.height() - d) / 2.0, d, d);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
        break;
    }
    case ShapeKind::RoundedRectangle: {
        p.setRenderHint(QPainter::Antialiasing, false);
        // Corners as round as the desktop draws a rounded rectangle shape:
        // an ellipse a fifth of the shorter side across.
        const int radius = std::min(r.width(), r.height()) / 10;
        if (width == 1)
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), radius, radius);
        else
            p.drawRoundedRect(QRectF(r).adjusted(inset, inset, -inset, -inset), radius, radius);
        break;
    }
    case ShapeKind::Rectangle:
        p.setRenderHint(QPainter::Antialiasing, false);
        if (width == 1)
            p.drawRect(r.adjusted(0, 0, -1, -1));
        else
            p.drawRect(QRectF(r).adjusted(inset, inset, -inset, -inset));
        break;
    }
    p.restore();
}

void Line::paint(QPainter& p) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour(m_design.foreColor, SystemColor::WindowText));
    pen.setWidth(m_design.borderWidth);
    pen.setCapStyle(Qt::FlatCap); // like the desktop's own lines, the end point is left out
    p.setPen(pen);
    if (m_design.xorPen)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawLine(
        QPoint(pixels(m_design.left), pixels(m_design.top)), QPoint(pixels(m_design.width), pixels(m_design.height)));
    p.restore();
}

QRect Line::pixelRect() const
{
    return QRect(
        QPoint(pixels(m_design.left), pixels(m_design.top)), QPoint(pixels(m_design.width), pixels(m_design.height)))
        .normalized();
}

} // namespace fuwapomu
