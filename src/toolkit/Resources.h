#pragma once
// The program's pictures and fonts. Pictures are compiled into the program and
// named after the property that shows them ("MainGamen.Image2(0)"); fonts
// are asked for by the names the windows were designed with and mapped to
// the free fonts of an ordinary Linux desktop.

#include "toolkit/Controls.h"
#include "toolkit/Layout.h"

#include <QFont>
#include <QIcon>

namespace fuwapomu {

// The asset at the given device pixel ratio (the double-size rendering on a
// 200% desktop). Throws if the program holds no such picture.
Picture LoadPicture(const QString& asset, qreal devicePixelRatio);
bool hasPicture(const QString& asset);
// A window icon: the asset at the screen's own pixel ratio only, so a 100 %
// desktop never holds the double-size rendering.
QIcon LoadIcon(const QString& asset);

// Maps "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝" and "Times New Roman" to the IPA P
// fonts and Liberation Serif. Called once at start.
void installFontSubstitutes();
QFont makeFont(const FontSpec& design);

} // namespace fuwapomu
