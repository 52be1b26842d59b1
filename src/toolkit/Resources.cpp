#include "toolkit/Resources.h"

#include <QFile>
#include <stdexcept>

namespace fuwapomu {

namespace {
QString picturePath(const QString& asset, bool doubleSize)
{
    return QStringLiteral(":/pictures/") + asset + (doubleSize ? QStringLiteral("@2x") : QString())
        + QStringLiteral(".png");
}

constexpr const char* DefaultFace = "ＭＳ Ｐゴシック";
constexpr int DefaultPixelSize = 12;
} // namespace

bool hasPicture(const QString& asset) { return QFile::exists(picturePath(asset, false)); }

Picture LoadPicture(const QString& asset, qreal devicePixelRatio)
{
    const bool doubleSize = devicePixelRatio > 1.25 && QFile::exists(picturePath(asset, true));
    QPixmap pixmap(picturePath(asset, doubleSize));
    if (pixmap.isNull())
        throw std::runtime_error("the picture \"" + asset.toStdString() + "\" is missing from the program");
    pixmap.setDevicePixelRatio(doubleSize ? 2.0 : 1.0);
    return {pixmap, asset};
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

QFont makeFont(const FontSpec& design)
{
    QFont font(QString::fromUtf8(design.face ? design.face : DefaultFace));
    font.setPixelSize(design.pixelSize > 0 ? design.pixelSize : DefaultPixelSize);
    font.setBold(design.bold);
    font.setItalic(design.italic);
    return font;
}

} // namespace fuwapomu
