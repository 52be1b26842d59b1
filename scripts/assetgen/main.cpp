// assetgen <assets-dir>
//
// Draws every picture of the game from the sources in <assets-dir>/src, at
// natural size and at twice that size (the "@2x" files for 200 % desktops),
// and writes them as PNG to <assets-dir>/pictures: the files, sizes and
// order that assets/pictures.list gives, compiled in as PictureList.h.  The
// small pictures (the icons and the demo frames) are pixel art, read from
// the text grids *.px; the large ones are rendered from hand-written SVG.
// Frames of one animation are composed from a base frame: the variant is
// drawn whole, but only its box or strip is copied onto the base, so two
// frames can differ nowhere else.  Also writes the program icon for the
// desktop at its usual sizes to <assets-dir>/icons, a contact sheet for
// looking at the pictures, and synthesizes the opening jingle TODEMO.WAV.
//
// The output depends on nothing but the sources: running it twice gives the
// same bytes.

#include "PictureList.h"
#include "jingle.h"
#include "pixelart.h"
#include "raster.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMap>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace assetgen;

namespace {

const QColor White(0xff, 0xff, 0xff);
const QColor Black(0x00, 0x00, 0x00);
const QColor Skin(0xff, 0xc1, 0xa2);
const QColor SelectionWindow(0xff, 0xe0, 0xc0);
const QColor DrillWindow(0xff, 0xff, 0xc0);
const QColor TitleBar(0xd4, 0xd0, 0xc8); // where a window's icon shows

// Regions that the animations rely on, in pixels at natural size.
const QRect MouthBox(66, 75, 25, 5); // drill mascot: talking changes only this
const QRect PointerStrip(0, 38, 47, 112); // drill mascot: hinting changes only this
const QRect WandStrip(44, 0, 12, 50); // demo frames 0 and 1 differ only here
const QPoint PatchOffset(67, 133); // the closed-mouth patch on the portrait

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "assetgen: %s\n", qPrintable(message));
    std::exit(1);
}

QRect scaled(const QRect& r, int s) { return QRect(r.topLeft() * s, r.size() * s); }

// The natural size of a file in pictures/, as pictures.list gives it.
QSize listedSize(const QString& file)
{
    for (const fuwapomu::ListedPicture& design : fuwapomu::Pictures)
        if (file == QLatin1String(design.file))
            return QSize(design.width, design.height);
    fail(QStringLiteral("pictures.list has no file %1").arg(file));
}

class Sources {
public:
    explicit Sources(QString dir) : m_dir(std::move(dir)) { }

    QByteArray svg(const QString& name, const Layers& layers = {}) const
    {
        QFile f(m_dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        return withLayers(f.readAll(), layers, name);
    }

    QImage draw(const QString& name, QSize size, int s, const QColor& backdrop, const Layers& layers = {}) const
    {
        return render(svg(name, layers), size * s, backdrop, name);
    }

    PixelArt pixels(const QString& name, QSize size) const
    {
        PixelArt art = PixelArt::load(m_dir + QLatin1Char('/') + name);
        if (art.size() != size)
            fail(QStringLiteral("%1 is %2 x %3, not %4 x %5")
                     .arg(name)
                     .arg(art.size().width())
                     .arg(art.size().height())
                     .arg(size.width())
                     .arg(size.height()));
        return art;
    }

private:
    QString m_dir;
};

int g_warnings = 0;

// Copies region r of variant onto base and reports drawing of the variant
// that lies outside r, which the copy would cut off.
QImage compose(const QImage& base, const QImage& variant, const QRect& r, const QString& what)
{
    const int spill = differencesOutside(base, variant, r);
    if (spill > 0) {
        std::fprintf(stderr, "assetgen: warning: %s differs from its base in %d pixels outside its region\n",
            qPrintable(what), spill);
        ++g_warnings;
    }
    QImage out = base;
    copyRegion(out, variant, r);
    return out;
}

// A file in pictures/ with its two drawings.
struct Picture {
    QString asset; // the first asset of pictures.list that shows it
    QString file; // file name in pictures/, less ".png" or "@2x.png"
    QSize size; // natural size
    QImage image[2]; // natural size, twice the size
};

const Picture& findPicture(const std::vector<Picture>& pictures, const QString& file)
{
    for (const Picture& p : pictures)
        if (p.file == file)
            return p;
    fail(QStringLiteral("pictures.list has no file %1").arg(file));
}

// Each drawing below is made at s times the natural size it is given.

QImage programIcon(const Sources& src, QSize size, int s)
{
    // The grid carries the cut-off corner as transparent pixels.
    return src.pixels(QStringLiteral("icon.px"), size).picture(QStringLiteral("face"), s);
}

QImage portrait(const Sources& src, QSize size, int s)
{
    return src.draw(QStringLiteral("portrait.svg"), size, s, Qt::transparent);
}

QImage mouthPatch(const Sources& src, QSize size, int s)
{
    // Pixel art on whole pixels: anything not black is skin, so the patch
    // has exactly the two colours.
    const QImage drawn = src.draw(QStringLiteral("patch.svg"), size, s, Skin);
    return quantize(drawn, {Skin.rgb(), Black.rgb()}).convertToFormat(QImage::Format_RGB32);
}

QImage doodleIcon(const Sources& src, QSize size, int s)
{
    return src.pixels(QStringLiteral("doodle.px"), size).picture(QStringLiteral("doodle"), s);
}

std::vector<QImage> teacherFrames(const Sources& src, QSize size, int s)
{
    const QString svg = QStringLiteral("teacher.svg");
    auto pose = [&](bool pointer, bool open) {
        return src.draw(svg, size, s, White,
            {{QStringLiteral("arm-pointer"), pointer}, {QStringLiteral("arm-down"), !pointer},
                {QStringLiteral("mouth-closed"), !open}, {QStringLiteral("mouth-open"), open}});
    };
    const QRect mouth = scaled(MouthBox, s);
    const QRect strip = scaled(PointerStrip, s);
    const QImage f0 = pose(true, false);
    const QImage f1 = compose(f0, pose(true, true), mouth, QStringLiteral("teacher open mouth"));
    const QImage f2 = compose(f0, pose(false, false), strip, QStringLiteral("teacher arms down"));
    const QImage f3 = compose(f2, pose(false, true), mouth, QStringLiteral("teacher arms down, open mouth"));
    return {f0, f1, f2, f3};
}

// Frames 0-4 show the creature, 5-7 the girl, each at its own size.
std::vector<QImage> demoFrames(const Sources& src, QSize creatureSize, QSize girlSize, int s)
{
    const PixelArt creature = src.pixels(QStringLiteral("creature.px"), creatureSize);
    const PixelArt girl = src.pixels(QStringLiteral("girl.px"), girlSize);
    auto frame = [&](const PixelArt& art, const char* name) {
        return art.picture(QString::fromLatin1(name), s).convertToFormat(QImage::Format_RGB32);
    };
    const QImage f0 = frame(creature, "front");
    const QImage f1 = compose(
        f0, frame(creature, "front-lifted"), scaled(WandStrip, s), QStringLiteral("creature lifting the wand"));
    return {f0, f1, frame(creature, "quarter-right"), frame(creature, "back"), frame(creature, "quarter-left"),
        frame(girl, "up"), frame(girl, "down"), frame(girl, "wink")};
}

// Every drawing at s times its natural size, by the file it is written to.
QMap<QString, QImage> drawings(const Sources& src, int s)
{
    QMap<QString, QImage> out;
    auto one = [&](const char* file, QImage (*draw)(const Sources&, QSize, int)) {
        out.insert(QLatin1String(file), draw(src, listedSize(QLatin1String(file)), s));
    };
    one("ProgramIcon", programIcon);
    one("SentakuGamen.Image1", portrait);
    one("SentakuGamen.Picture1", mouthPatch);
    one("Demoform.Icon", doodleIcon);
    // The frames of an animation are the files <name>-0, <name>-1, ...
    auto frames = [&](const char* name, const std::vector<QImage>& drawn) {
        for (std::size_t i = 0; i < drawn.size(); ++i)
            out.insert(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(i), drawn[i]);
    };
    const QSize creature = listedSize(QStringLiteral("Demoform.Image2-0"));
    const QSize girl = listedSize(QStringLiteral("Demoform.Image2-5"));
    frames("Demoform.Image2", demoFrames(src, creature, girl, s));
    frames("MainGamen.Image2", teacherFrames(src, listedSize(QStringLiteral("MainGamen.Image2-0")), s));
    return out;
}

bool writePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0); // for PNG: the strongest zlib compression
    if (!writer.write(image)) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

// The colour a picture sits on in the program: its window's colour, or the
// title bar for the window icons.
QColor groundOf(const QString& asset)
{
    if (asset.startsWith(QLatin1String("Demoform.Image2")))
        return Black;
    if (asset.startsWith(QLatin1String("MainGamen")))
        return DrillWindow;
    if (asset.startsWith(QLatin1String("SentakuGamen")))
        return SelectionWindow;
    return TitleBar;
}

// Every picture on the colour it sits on: as the program shows it at 100 %,
// its @2x file as shown at 200 %, and the natural picture enlarged four times
// without smoothing, for looking at single pixels.  The portrait also appears
// with the closed-mouth patch laid on, as the selection window shows it.
QImage contactSheet(const std::vector<Picture>& pictures)
{
    struct Cell {
        QString label;
        QColor ground;
        QImage image[3]; // 1x, 2x, enlarged 4x
    };
    std::vector<Cell> cells;
    for (const Picture& p : pictures)
        cells.push_back({p.asset, groundOf(p.asset), {p.image[0], p.image[1], enlarge(p.image[0], 4)}});
    {
        const Picture& portrait = findPicture(pictures, QStringLiteral("SentakuGamen.Image1"));
        const Picture& patch = findPicture(pictures, QStringLiteral("SentakuGamen.Picture1"));
        Cell c{QStringLiteral("SentakuGamen.Image1 + Picture1"), SelectionWindow, {}};
        for (int index = 0; index < 2; ++index) {
            const int s = index + 1;
            QImage both = portrait.image[index].convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&both);
            // The window shows the top 23 rows of the patch.
            const QImage& closed = patch.image[index];
            p.drawImage(PatchOffset * s, closed, QRect(0, 0, closed.width(), closed.height() - s));
            p.end();
            c.image[index] = both.convertToFormat(QImage::Format_ARGB32);
        }
        c.image[2] = enlarge(c.image[0], 4);
        cells.push_back(c);
    }

    // Cells flow left to right into rows no wider than the widest cell or
    // the given width, whichever is more.
    const int gap = 16, label = 24, maxWidth = 2400;
    const int labelWidth = 420; // a cell is at least as wide as its label
    auto cellSize = [&](const Cell& c) {
        return QSize(std::max(c.image[0].width() + c.image[1].width() + c.image[2].width() + 4 * gap, labelWidth),
            c.image[2].height() + 2 * gap + label);
    };
    std::vector<std::vector<const Cell*>> rows(1);
    int x = 0, width = 0;
    for (const Cell& c : cells) {
        const int w = cellSize(c).width();
        if (x > 0 && x + w > maxWidth) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(&c);
        x += w + gap;
        width = std::max(width, x);
    }
    int height = gap;
    for (const auto& row : rows) {
        int h = 0;
        for (const Cell* c : row)
            h = std::max(h, cellSize(*c).height());
        height += h + gap;
    }
    QImage sheet(width + gap, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x50, 0x50, 0x58));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    int y = gap;
    for (const auto& row : rows) {
        int h = 0;
        x = gap;
        for (const Cell* c : row) {
            const QSize size = cellSize(*c);
            p.fillRect(QRect(QPoint(x, y), size), c->ground);
            p.setPen(c->ground.lightness() < 128 ? Qt::white : Qt::black);
            p.drawText(QRect(x + gap, y + 4, size.width() - gap, label), Qt::AlignLeft | Qt::AlignTop,
                QStringLiteral("%1   (1x, 2x, 1x enlarged 4x)").arg(c->label));
            int cx = x + gap;
            for (const QImage& image : c->image) {
                p.drawImage(cx, y + label + gap, image);
                cx += image.width() + gap;
            }
            x += size.width() + gap;
            h = std::max(h, size.height());
        }
        y += h + gap;
    }
    return sheet;
}

// The program icon for desktop menus, panels and file managers, at the sizes
// of the desktop's icon theme.  Sizes of the drawn pictures, or whole
// multiples of the double-size one, stay pixel art; the smaller sizes between
// them are reduced from the nearest larger drawing with smoothing, since a
// fractional reduction without it would drop whole rows of pixels.
QImage desktopIcon(const QImage& natural, const QImage& twice, int size)
{
    if (size == natural.width())
        return natural;
    if (size % twice.width() == 0)
        return enlarge(twice, size / twice.width());
    const QImage& from = size < natural.width() ? natural : twice;
    return from.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The double-size program icon as SVG: one square per pixel, merged into
// runs along each row, drawn with crisp edges so it stays pixel art at any
// whole multiple of 64.
QByteArray iconSvg(const QImage& image)
{
    QByteArray out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "shape-rendering=\"crispEdges\">\n")
               .arg(image.width())
               .arg(image.height())
               .toUtf8();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            const QRgb c = image.pixel(x, y);
            int run = 1;
            while (x + run < image.width() && image.pixel(x + run, y) == c)
                ++run;
            if (qAlpha(c) != 0)
                out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"#%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(run)
                           .arg(c & 0xffffff, 6, 16, QLatin1Char('0'))
                           .toUtf8();
            x += run;
        }
    }
    out += "</svg>\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing is shown: draw without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen <assets-dir>\n");
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    const Sources src(assets.filePath(QStringLiteral("src")));

    // Each file of pictures.list once, in the order of the list.
    std::vector<Picture> pictures;
    for (const fuwapomu::ListedPicture& design : fuwapomu::Pictures) {
        const QString file = QLatin1String(design.file);
        if (std::none_of(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.file == file; }))
            pictures.push_back({QLatin1String(design.asset), file, QSize(design.width, design.height), {}});
    }
    // Every file is drawn, at its size, and nothing else is.
    for (int index = 0; index < 2; ++index) {
        const int s = index + 1;
        QMap<QString, QImage> drawn = drawings(src, s);
        for (Picture& p : pictures) {
            if (!drawn.contains(p.file))
                fail(QStringLiteral("nothing draws %1 of pictures.list").arg(p.file));
            const QImage image = drawn.take(p.file);
            if (image.size() != p.size * s)
                fail(QStringLiteral("%1 is drawn %2 x %3 at %4x, not %5 x %6 as pictures.list gives it")
                         .arg(p.file)
                         .arg(image.width())
                         .arg(image.height())
                         .arg(s)
                         .arg(p.size.width() * s)
                         .arg(p.size.height() * s));
            p.image[index] = image;
        }
        if (!drawn.isEmpty())
            fail(QStringLiteral("%1 is drawn but not in pictures.list").arg(drawn.firstKey()));
    }

    QDir().mkpath(assets.filePath(QStringLiteral("pictures")));
    bool ok = true;
    for (const Picture& p : pictures) {
        ok &= writePng(p.image[0], assets.filePath(QStringLiteral("pictures/%1.png").arg(p.file)));
        ok &= writePng(p.image[1], assets.filePath(QStringLiteral("pictures/%1@2x.png").arg(p.file)));
    }
    ok &= writePng(contactSheet(pictures), assets.filePath(QStringLiteral("contact-sheet.png")));

    const Picture& icon = findPicture(pictures, QStringLiteral("ProgramIcon"));
    QDir().mkpath(assets.filePath(QStringLiteral("icons")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok &= writePng(desktopIcon(icon.image[0], icon.image[1], size),
            assets.filePath(QStringLiteral("icons/fuwapomu-%1.png").arg(size)));
    QFile svg(assets.filePath(QStringLiteral("icons/fuwapomu.svg")));
    const QByteArray svgText = iconSvg(icon.image[1]);
    if (!svg.open(QIODevice::WriteOnly) || svg.write(svgText) != svgText.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(svg.fileName()));
        ok = false;
    }

    QFile wav(assets.filePath(QStringLiteral("TODEMO.WAV")));
    const QByteArray jingle = jingleWav();
    if (!wav.open(QIODevice::WriteOnly) || wav.write(jingle) != jingle.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(wav.fileName()));
        ok = false;
    }
    if (g_warnings > 0)
        std::fprintf(stderr, "assetgen: %d warning(s)\n", g_warnings);
    return ok ? 0 : 1;
}
