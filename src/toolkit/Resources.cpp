#include "toolkit/Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <stdexcept>

namespace fuwapomu {

namespace {
// Above this many device pixels to a pixel the pictures drawn at twice the
// size are shown: scaled down, they look sharper than the single size blown up.
constexpr qreal LargestRatioForSingleSize = 1.25;

QString picturePath(const QString& asset, bool doubleSize)
{
    return QStringLiteral(":/pictures/") + asset + (doubleSize ? QStringLiteral("@2x") : QString())
        + QStringLiteral(".png");
}

QString g_defaultFace;
constexpr int DefaultPixelSize = 12;
} // namespace

bool hasPicture(const QString& asset) { return QFile::exists(picturePath(asset, false)); }

Picture LoadPicture(const QString& asset, qreal devicePixelRatio)
{
    const bool doubleSize = devicePixelRatio > LargestRatioForSingleSize && QFile::exists(picturePath(asset, true));
    // Every picture is a PNG. Read as one, with no guessing of the format, so
    // that Qt's own PNG reader does it and no image plugin (GIF, ICO, JPEG,
    // SVG) is ever loaded: asked to guess, Qt loads them all.
    QImageReader reader(picturePath(asset, doubleSize), "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    if (pixmap.isNull())
        throw std::runtime_error("the picture \"" + asset.toStdString() + "\" is missing from the program");
    pixmap.setDevicePixelRatio(doubleSize ? 2.0 : 1.0);
    return {pixmap, asset};
}

QIcon LoadIcon(const QString& asset)
{
    return QIcon(LoadPicture(asset, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0).pixmap);
}

void setDefaultFontFace(const QString& face) { g_defaultFace = face; }

QFont makeFont(const FontDesign& design)
{
    QFont font(design.face ? QString::fromUtf8(design.face) : g_defaultFace);
    font.setPixelSize(design.pixelSize > 0 ? design.pixelSize : DefaultPixelSize);
    font.setBold(design.bold);
    font.setItalic(design.italic);
    return font;
}

} // namespace fuwapomu
