#pragma once
// The program's pictures and fonts. Pictures are compiled into the program and
// named after the property that shows them ("MainGamen.Image2(0)"); fonts
// are asked for by the names the windows were designed with (the program maps
// those names to installed fonts).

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

// The face a control gets when its table row names none (the program sets it once at start).
void setDefaultFontFace(const QString& face);
QFont makeFont(const FontDesign& design);

} // namespace fuwapomu
