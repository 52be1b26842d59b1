// Pictures drawn pixel by pixel: text grids, one character per pixel, with
// a palette that names each character's colour.
//
// A source file holds one palette and any number of pictures:
//
//     # a comment
//     palette
//     . transparent        backdrop showing through
//     K #000000            outline
//     picture front
//     ..KKK..
//     .K...K.
//
// Every picture of a file has the same size.  A picture named "<name>@2x",
// if present, is that picture drawn anew at twice the size; without one the
// generator makes the double-size picture with doubleSize().
#pragma once

#include <QImage>
#include <QMap>
#include <QString>

namespace assetgen {

class PixelArt {
public:
    // Reads and checks a source file; stops the program with a message
    // naming the file and line if the file is malformed.
    static PixelArt load(const QString& path);

    // The picture at natural size (s = 1) or at twice the size (s = 2).
    QImage picture(const QString& name, int s) const;

    QSize size() const { return m_size; }

private:
    QString m_path;
    QSize m_size;
    QMap<QString, QImage> m_pictures;
};

// Twice the size for pixel art, by the Scale2x rule: each pixel becomes four,
// and a quarter takes the colour of the two neighbours it touches when they
// agree with each other and differ from the other two, so diagonal edges and
// curves come out as finer steps instead of doubled stairs, while every pixel
// keeps a colour of the palette.  Transparency is doubled exactly, so a mask
// keeps its shape and four times its pixel count.
QImage doubleSize(const QImage& image);

} // namespace assetgen
