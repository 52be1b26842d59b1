/*
 * Maps the font faces named in a fixed table to installed free fonts, makes the table's first face
 * the controls' default, and builds a warning when no font for Japanese text is present.
 */
#include "app/Fonts.h"

#include "toolkit/Resources.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace fuwapomu {

namespace {
struct StandIn {
    const char* designed;
    const char* installed;
    const char* package;
    bool japanese;
};

constexpr StandIn StandIns[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic", "fonts-ipafont-gothic", true},
    {"ＭＳ Ｐ明朝", "IPAPMincho", "fonts-ipafont-mincho", true},
    {"Times New Roman", "Liberation Serif", "fonts-liberation", false},
};
// The default is the first table entry, so reordering the table changes the controls' face.
constexpr const char* DefaultFace = StandIns[0].designed;
} // namespace

void installFonts()
{
    for (const StandIn& font : StandIns)
        QFont::insertSubstitution(QString::fromUtf8(font.designed), QString::fromUtf8(font.installed));
    setDefaultFontFace(QString::fromUtf8(DefaultFace));
}

QString missingFontsMessage()
{
    const QStringList families = QFontDatabase::families();
    QStringList missing, packages;
    for (const StandIn& font : StandIns)
        if (font.japanese && !families.contains(QString::fromUtf8(font.installed))) {
            missing << QString::fromUtf8(font.installed);
            packages << QString::fromUtf8(font.package);
        }
    if (missing.isEmpty() || !QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        return {};
    return QStringLiteral("fuwapomu: no font for Japanese text is installed, so every word shows as a box; "
                          "the game needs the fonts %1 (Debian packages %2)")
        .arg(missing.join(QStringLiteral(" and ")), packages.join(QStringLiteral(" and ")));
}

} // namespace fuwapomu
