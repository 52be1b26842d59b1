/*
 * Turns SVG sources into images and compares or splices frames. withLayers edits the SVG document
 * to show or hide named layers before render draws it over a backdrop colour. copyRegion and
 * differencesOutside work on frames of equal size, quantize snaps colours to a palette and alpha
 * to one bit, and enlarge scales by an integer. Errors end the program through fail.
 */
#include "raster.h"

#include <QDomDocument>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace assetgen {

namespace {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "assetgen: %s\n", qPrintable(message));
    std::exit(1);
}

// Walks the siblings and recurses into the children of each, covering the whole tree; seen records
// every matched layer name so withLayers can report names that match nothing.
void setDisplay(QDomElement element, const Layers& layers, QSet<QString>& seen)
{
    for (; !element.isNull(); element = element.nextSiblingElement()) {
        // A layer is the element with that id together with every element
        // of that class, so one layer can have parts at several depths.  An
        // element in several layers is drawn if any of them is.
        QStringList names = element.attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The id joins the class names, so a layer matches by either; an empty id is skipped by
        // the check below.
        names.append(element.attribute(QStringLiteral("id")));
        bool named = false, shown = false;
        for (const QString& name : names) {
            if (!name.isEmpty() && layers.contains(name)) {
                named = true;
                shown |= layers.value(name);
                seen.insert(name);
            }
        }
        // Elements in no named layer keep whatever display they have.
        if (named)
            element.setAttribute(QStringLiteral("display"), shown ? QStringLiteral("inline") : QStringLiteral("none"));
        setDisplay(element.firstChildElement(), layers, seen);
    }
}

} // namespace

QByteArray withLayers(const QByteArray& svg, const Layers& layers, const QString& sourceName)
{
    // With no layers the text is returned unparsed, so malformed XML passes this call and is
    // caught only by render.
    if (layers.isEmpty())
        return svg;
    QDomDocument doc;
    const auto parsed = doc.setContent(svg);
    if (!parsed)
        fail(QStringLiteral("%1: not well-formed XML").arg(sourceName));
    QSet<QString> seen;
    setDisplay(doc.documentElement(), layers, seen);
    for (auto it = layers.cbegin(); it != layers.cend(); ++it) {
        if (!seen.contains(it.key()))
            fail(QStringLiteral("%1: no layer with id \"%2\"").arg(sourceName, it.key()));
    }
    // -1 writes without indentation, so no whitespace text is added.
    return doc.toByteArray(-1);
}

QImage render(const QByteArray& svg, QSize size, const QColor& backdrop, const QString& sourceName)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        fail(QStringLiteral("%1: QSvgRenderer cannot read it").arg(sourceName));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled first so every part the SVG leaves uncovered shows the backdrop.
    image.fill(backdrop);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // Drawing over an opaque backdrop leaves every pixel opaque, so the alpha channel can be
    // dropped.
    if (backdrop.alpha() == 255)
        return image.convertToFormat(QImage::Format_RGB32);
    return image.convertToFormat(QImage::Format_ARGB32);
}

void copyRegion(QImage& dst, const QImage& src, const QRect& r)
{
    // The scan lines are read as QRgb, so both images need a 32-bit format.
    Q_ASSERT(dst.size() == src.size() && dst.format() == src.format());
    // Parts of r outside the image are cut off; QRect's right and bottom are inclusive, hence the
    // <= loops.
    const QRect clipped = r.intersected(dst.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            to[x] = from[x];
    }
}

// Compares whole ARGB values, so an alpha-only difference counts too.
int differencesOutside(const QImage& a, const QImage& b, const QRect& r)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!r.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

QImage quantize(const QImage& image, const QVector<QRgb>& palette)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // Alpha 127 becomes transparent, 128 stays and becomes opaque.
            if (qAlpha(p) < 128) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            // Needs a non-empty palette.
            QRgb best = palette.front();
            long bestDistance = -1;
            for (QRgb c : palette) {
                const long dr = qRed(p) - qRed(c), dg = qGreen(p) - qGreen(c), db = qBlue(p) - qBlue(c);
                // Squared distance weighted 3:4:2 for red, green and blue. For p = (200,0,0), red
                // (255,0,0) scores 9075 and black scores 120000, so red wins; on a tie the strict
                // < keeps the earlier colour.
                const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            // The palette colour's own alpha is ignored; the result is always opaque.
            line[x] = best | 0xff000000u;
        }
    }
    return out;
}

QImage enlarge(const QImage& image, int factor)
{
    // FastTransformation samples the nearest pixel, so each pixel becomes a factor-by-factor
    // block.
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace assetgen
