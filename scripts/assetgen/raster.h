// Rasterising the SVG sources and composing animation frames from them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVector>

namespace assetgen {

// Optional layers of an SVG source: a name mapped to whether it is drawn.
// The layer is the element with that id and every element of that class.
// Layers not named keep the display they have in the file.
using Layers = QMap<QString, bool>;

// Returns the SVG text with the display attribute of each named layer set.
// Stops the program if a named layer does not exist, so a typo cannot
// silently produce a frame without its arm or mouth.
QByteArray withLayers(const QByteArray& svg, const Layers& layers, const QString& sourceName);

// Renders the SVG's viewBox onto a fresh image of the given size laid on the
// backdrop colour (Qt::transparent for a transparent picture).  The result is
// Format_RGB32 for an opaque backdrop and Format_ARGB32 otherwise.
QImage render(const QByteArray& svg, QSize size, const QColor& backdrop, const QString& sourceName);

// Copies the pixels of src inside r onto dst (same sizes).
void copyRegion(QImage& dst, const QImage& src, const QRect& r);

// Number of pixels that differ between a and b outside r.
int differencesOutside(const QImage& a, const QImage& b, const QRect& r);

// Snaps every pixel to the nearest palette colour and to a one-bit mask:
// pixels less than half covered become fully transparent, the others opaque.
QImage quantize(const QImage& image, const QVector<QRgb>& palette);

// Enlarges by an integer factor without smoothing.
QImage enlarge(const QImage& image, int factor);

} // namespace assetgen
