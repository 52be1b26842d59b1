#pragma once
// The vocabulary of the windows' layout tables: one row per control, listed
// from front to back, positions and sizes in twips. A window is built from its
// table when it is loaded.

#include <QtGlobal>
#include <span>

namespace fuwapomu {

enum class ControlKind { Label, CommandButton, TextBox, PictureBox, Image, Shape, Line };
enum class ShapeKind { Rectangle, RoundedRectangle, Circle };
enum class Align { Left, Right, Center };
enum class BorderStyle { None, FixedSingle };

// A colour as #RRGGBB, or DefaultColor for the control kind's own default.
using Color = qint64;
constexpr Color DefaultColor = -1;

// Colours of the desktop scheme the windows were designed against.
namespace SystemColor {
constexpr Color Window = 0xFFFFFF;
constexpr Color WindowText = 0x000000;
constexpr Color ButtonFace = 0xF0F0F0;
constexpr Color ButtonText = 0x000000;
} // namespace SystemColor

struct FontDesign {
    const char* face = nullptr; // nullptr: the toolkit's default font
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
};

struct ControlDesign {
    ControlKind kind;
    const char* name;
    int index = -1; // member of a control array when >= 0
    // Left, Top, Width, Height in twips; for a line: X1, Y1, X2, Y2.
    int left = 0, top = 0, width = 0, height = 0;
    const char* text = ""; // caption or text; for pictures the asset name ("" = none)
    FontDesign font = {};
    Color foreColor = DefaultColor; // text, border or line colour
    Color backColor = DefaultColor;
    bool visible = true;
    bool transparent = false; // labels: only the text is painted
    Align align = Align::Left;
    ShapeKind shape = ShapeKind::Rectangle;
    int borderWidth = 1; // shapes and lines, in pixels
    bool xorPen = false; // lines: exclusive-or drawing
    bool sunkenBorder = false; // pictures: 2-pixel three-dimensional border
    int tabIndex = -1; // focusable controls, in Tab order
    const char* toolTip = nullptr;
    // What assistive technology calls the control; a label without one is
    // known by its caption.
    const char* accessibleName = nullptr;
    // The controls this one overlaps on purpose, by name, blank-separated
    // ("syou(0) Label3"), or "*" for whatever it meets; the pair is named in
    // either row. Every other two controls are kept apart.
    const char* overlaps = nullptr;
    // Lies partly or wholly outside the client area on purpose.
    bool outsideWindow = false;
};

struct FormDesign {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight; // twips
    Color backColor;
    BorderStyle border;
    const char* icon; // asset name
};

} // namespace fuwapomu
