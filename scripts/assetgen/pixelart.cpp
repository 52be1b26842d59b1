/*
 * Reads a text pixel-art source into named ARGB images and returns them at natural or double size.
 * load walks the lines as a small state machine: palette lines fill a character-to-colour map,
 * picture lines collect rows, and each new header, or the end of the file, calls finish, which
 * turns the collected rows into an image checked against the palette and the shared size. After
 * that, every "@2x" picture is checked to be exactly twice that size. picture prefers a hand-drawn
 * "@2x" image for s = 2 and otherwise enlarges with doubleSize. Any error ends the program through
 * fail.
 */
#include "pixelart.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

namespace {

[[noreturn]] void fail(const QString& where, const QString& message)
{
    std::fprintf(stderr, "assetgen: %s: %s\n", qPrintable(where), qPrintable(message));
    std::exit(1);
}

} // namespace

PixelArt PixelArt::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(path, QStringLiteral("cannot read it"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    PixelArt art;
    art.m_path = path;
    QMap<QChar, QRgb> palette;
    enum { None, Palette, Picture } section = None;
    QString name;
    QStringList rows;
    // Gives "path:line" with a 1-based line; finish receives the index of the line that ended the
    // picture, so its errors point at the next header or the last line.
    auto where = [&](int line) { return QStringLiteral("%1:%2").arg(path).arg(line + 1); };
    // A picture is converted with the palette as it stands when the picture ends, so its
    // characters must be in a palette section above it.
    auto finish = [&](int line) {
        if (section != Picture)
            return;
        if (rows.isEmpty())
            fail(where(line), QStringLiteral("picture %1 has no rows").arg(name));
        // "@2x" pictures skip the shared-size rule here and are checked against twice that size
        // after the loop.
        const bool twice = name.endsWith(QLatin1String("@2x"));
        // The width comes from the first row: rows "..KKK.." and ".K...K." give 7 x 2.
        const QSize size(rows.front().size(), rows.size());
        if (!twice) {
            // m_size starts as an invalid QSize, which counts as empty, so the first ordinary
            // picture sets the size every later one must match.
            if (art.m_size.isEmpty())
                art.m_size = size;
            else if (size != art.m_size)
                fail(where(line),
                    QStringLiteral("picture %1 is %2 x %3, the others %4 x %5")
                        .arg(name)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(art.m_size.width())
                        .arg(art.m_size.height()));
        }
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            // Every row must be as wide as the first.
            if (rows[y].size() != size.width())
                fail(where(line),
                    QStringLiteral("picture %1, row %2 is %3 wide, not %4")
                        .arg(name)
                        .arg(y)
                        .arg(rows[y].size())
                        .arg(size.width()));
            for (int x = 0; x < size.width(); ++x) {
                const QChar c = rows[y][x];
                if (!palette.contains(c))
                    fail(where(line),
                        QStringLiteral("picture %1, row %2: '%3' is not in the palette").arg(name).arg(y).arg(c));
                image.setPixel(x, y, palette.value(c));
            }
        }
        // The duplicate check runs after the image is built, so a repeated name fails only once
        // its rows are complete.
        if (art.m_pictures.contains(name))
            fail(where(line), QStringLiteral("picture %1 twice").arg(name));
        art.m_pictures.insert(name, image);
        // Clears the rows so the next picture starts empty; name is replaced by the next header.
        rows.clear();
    };

    for (int i = 0; i < lines.size(); ++i) {
        // Trimming ignores indentation and trailing spaces, and a '#' first on a line makes it a
        // comment, so '#' cannot be a palette character.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("palette")) {
            finish(i);
            section = Palette;
            continue;
        }
        if (line.startsWith(QLatin1String("picture "))) {
            finish(i);
            section = Picture;
            // mid(8) drops the 8 characters of "picture ".
            name = line.mid(8).trimmed();
            continue;
        }
        if (section == Palette) {
            // Fields after the colour are ignored, which leaves room for a description on the
            // line.
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() < 2 || f[0].size() != 1)
                fail(where(i), QStringLiteral("a palette line is a character and a colour"));
            QRgb colour;
            if (f[1] == QLatin1String("transparent"))
                colour = qRgba(0, 0, 0, 0);
            else if (f[1].size() == 7 && f[1].startsWith(QLatin1Char('#')))
                colour = 0xff000000u | f[1].mid(1).toUInt(nullptr, 16);
            else
                fail(where(i), QStringLiteral("\"%1\" is neither #RRGGBB nor transparent").arg(f[1]));
            if (palette.contains(f[0][0]))
                fail(where(i), QStringLiteral("'%1' twice in the palette").arg(f[0][0]));
            palette.insert(f[0][0], colour);
        } else if (section == Picture) {
            rows.append(line);
        } else {
            fail(where(i), QStringLiteral("expected \"palette\" or \"picture <name>\""));
        }
    }
    // Finishes the last picture, which no later header ends.
    finish(lines.size() - 1);
    for (auto it = art.m_pictures.cbegin(); it != art.m_pictures.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("@2x")) && it.value().size() != art.m_size * 2)
            fail(path, QStringLiteral("picture %1 is not twice the size of the others").arg(it.key()));
    }
    return art;
}

QImage PixelArt::picture(const QString& name, int s) const
{
    if (s == 2 && m_pictures.contains(name + QLatin1String("@2x")))
        return m_pictures.value(name + QLatin1String("@2x"));
    if (!m_pictures.contains(name))
        fail(m_path, QStringLiteral("no picture %1").arg(name));
    const QImage natural = m_pictures.value(name);
    // Any s other than 1 is doubled.
    return s == 1 ? natural : doubleSize(natural);
}

QImage doubleSize(const QImage& image)
{
    const QImage in = image.convertToFormat(QImage::Format_ARGB32);
    const int w = in.width(), h = in.height();
    // Clamping makes a pixel on the border stand in as its own missing neighbour.
    auto at = [&](int x, int y) { return in.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); };
    QImage out(w * 2, h * 2, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // a is above, b right, c left, d below.
            const QRgb p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
            QRgb q[4] = {p, p, p, p}; // top left, top right, bottom left, bottom right
            // If left and above are both K, below is not K and above differs from right, the
            // top-left quarter becomes K.
            if (c == a && c != d && a != b)
                q[0] = a;
            if (a == b && a != c && b != d)
                q[1] = b;
            if (d == c && d != b && c != a)
                q[2] = c;
            if (b == d && b != a && d != c)
                q[3] = d;
            for (int i = 0; i < 4; ++i) {
                // The mask is doubled exactly: a quarter never turns an
                // opaque pixel transparent or the other way round.
                if ((qAlpha(q[i]) == 0) != (qAlpha(p) == 0))
                    q[i] = p;
                // i % 2 picks the column and i / 2 the row: i = 3 goes to (2x+1, 2y+1).
                out.setPixel(2 * x + i % 2, 2 * y + i / 2, q[i]);
            }
        }
    return out;
}

} // namespace assetgen
