// assetgen <assets-dir>
//
// Draws every picture of the game from the sources in <assets-dir>/src, at
// natural size and at twice that size (the "@2x" files for 200 % desktops),
// and writes them as PNG to <assets-dir>/pictures.  The small pictures (the
// icons and the demo frames) are pixel art, read from the text grids *.px;
// the large ones are rendered from hand-written SVG.  Frames of one
// animation are composed from a base frame: the variant is drawn whole, but
// only its box or strip is copied onto the base, so two frames can differ
// nowhere else.  Also writes the program icon for the desktop at its usual
// sizes to <assets-dir>/icons, a contact sheet for looking at the pictures,
// and synthesizes the opening jingle TODEMO.WAV.
//
// The output depends on nothing but the sources: running it twice gives the
// same bytes.

#include "jingle.h"
#include "pixelart.h"
#include "raster.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace assetgen;

namespace {

const QColor kWhite(0xff, 0xff, 0xff);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kSkin(0xff, 0xc1, 0xa2);
const QColor kSelectionWindow(0xff, 0xe0, 0xc0);
const QColor kDrillWindow(0xff, 0xff, 0xc0);
const QColor kTitleBar(0xd4, 0xd0, 0xc8); // where a window's icon shows

// Regions that the animations rely on, in pixels at natural size.
const QRect kMouthBox(66, 75, 25, 5); // drill mascot: talking changes only this
const QRect kPointerStrip(0, 38, 47, 112); // drill mascot: hinting changes only this
const QRect kWandStrip(44, 0, 12, 50); // demo frames 0 and 1 differ only here
const QPoint kPatchOffset(67, 133); // the closed-mouth patch on the portrait

QRect scaled(const QRect& r, int s) { return QRect(r.topLeft() * s, r.size() * s); }

class Sources {
public:
    explicit Sources(QString dir) : dir_(std::move(dir)) { }

    QByteArray svg(const QString& name, const Layers& layers = {}) const
    {
        QFile f(dir_ + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "assetgen: cannot read %s\n", qPrintable(f.fileName()));
            std::exit(1);
        }
        return withLayers(f.readAll(), layers, name);
    }

    QImage draw(const QString& name, QSize size, int s, const QColor& backdrop, const Layers& layers = {}) const
    {
        return render(svg(name, layers), size * s, backdrop, name);
    }

    PixelArt pixels(const QString& name, QSize size) const
    {
        PixelArt art = PixelArt::load(dir_ + QLatin1Char('/') + name);
        if (art.size() != size) {
            std::fprintf(stderr, "assetgen: %s is %d x %d, not %d x %d\n", qPrintable(name), art.size().width(),
                art.size().height(), size.width(), size.height());
            std::exit(1);
        }
        return art;
    }

private:
    QString dir_;
};

int warnings = 0;

// Copies region r of variant onto base and reports drawing of the variant
// that lies outside r, which the copy would cut off.
QImage compose(const QImage& base, const QImage& variant, const QRect& r, const QString& what)
{
    const int spill = differencesOutside(base, variant, r);
    if (spill > 0) {
        std::fprintf(stderr, "assetgen: warning: %s differs from its base in %d pixels outside its region\n",
            qPrintable(what), spill);
        ++warnings;
    }
    QImage out = base;
    copyRegion(out, variant, r);
    return out;
}

struct Picture {
    QString asset; // name the program knows it by
    QString file; // file name stem in pictures/
    QImage image[2]; // natural size, twice the size
};

QImage programIcon(const Sources& src, int s)
{
    // The grid carries the cut-off corner as transparent pixels.
    return src.pixels(QStringLiteral("icon.px"), QSize(32, 32)).picture(QStringLiteral("face"), s);
}

QImage portrait(const Sources& src, int s)
{
    return src.draw(QStringLiteral("portrait.svg"), QSize(241, 300), s, Qt::transparent);
}

QImage mouthPatch(const Sources& src, int s)
{
    // Pixel art on whole pixels: anything not black is skin, so the patch
    // has exactly the two colours.
    const QImage drawn = src.draw(QStringLiteral("patch.svg"), QSize(65, 24), s, kSkin);
    return quantize(drawn, {kSkin.rgb(), kBlack.rgb()}).convertToFormat(QImage::Format_RGB32);
}

QImage doodleIcon(const Sources& src, int s)
{
    return src.pixels(QStringLiteral("doodle.px"), QSize(32, 32)).picture(QStringLiteral("doodle"), s);
}

std::vector<QImage> teacherFrames(const Sources& src, int s)
{
    const QString svg = QStringLiteral("teacher.svg");
    auto pose = [&](bool pointer, bool open) {
        return src.draw(svg, QSize(150, 150), s, kWhite,
            {{QStringLiteral("arm-pointer"), pointer}, {QStringLiteral("arm-down"), !pointer},
                {QStringLiteral("mouth-closed"), !open}, {QStringLiteral("mouth-open"), open}});
    };
    const QRect mouth = scaled(kMouthBox, s);
    const QRect strip = scaled(kPointerStrip, s);
    const QImage f0 = pose(true, false);
    const QImage f1 = compose(f0, pose(true, true), mouth, QStringLiteral("teacher open mouth"));
    const QImage f2 = compose(f0, pose(false, false), strip, QStringLiteral("teacher arms down"));
    const QImage f3 = compose(f2, pose(false, true), mouth, QStringLiteral("teacher arms down, open mouth"));
    return {f0, f1, f2, f3};
}

std::vector<QImage> demoFrames(const Sources& src, int s)
{
    const PixelArt creature = src.pixels(QStringLiteral("creature.px"), QSize(60, 50));
    const PixelArt girl = src.pixels(QStringLiteral("girl.px"), QSize(60, 100));
    auto frame = [&](const PixelArt& art, const char* name) {
        return art.picture(QString::fromLatin1(name), s).convertToFormat(QImage::Format_RGB32);
    };
    const QImage f0 = frame(creature, "front");
    const QImage f1 = compose(
        f0, frame(creature, "front-lifted"), scaled(kWandStrip, s), QStringLiteral("creature lifting the wand"));
    return {f0, f1, frame(creature, "quarter-right"), frame(creature, "back"), frame(creature, "quarter-left"),
        frame(girl, "up"), frame(girl, "down"), frame(girl, "wink")};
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
        return kBlack;
    if (asset.startsWith(QLatin1String("MainGamen")))
        return kDrillWindow;
    if (asset.startsWith(QLatin1String("SentakuGamen")))
        return kSelectionWindow;
    return kTitleBar;
}

// Every picture on the colour it sits on: as the program shows it at 100 %,
// its @2x file as shown at 200 %, and the natural picture enlarged four times
// without smoothing, for looking at single pixels.  The portrait also appears
// with the closed-mouth patch laid on, as the selection window shows it.
QImage contactSheet(const std::vector<Picture>& pictures)
{
    auto find = [&](const QString& asset) -> const Picture& {
        for (const Picture& p : pictures)
            if (p.asset == asset)
                return p;
        std::fprintf(stderr, "assetgen: no picture %s\n", qPrintable(asset));
        std::exit(1);
    };
    struct Cell {
        QString label;
        QColor ground;
        QImage image[3]; // 1x, 2x, enlarged 4x
    };
    std::vector<Cell> cells;
    for (const Picture& p : pictures)
        cells.push_back({p.asset, groundOf(p.asset), {p.image[0], p.image[1], enlarge(p.image[0], 4)}});
    {
        const Picture& portrait = find(QStringLiteral("SentakuGamen.Image1"));
        const Picture& patch = find(QStringLiteral("SentakuGamen.Picture1"));
        Cell c{QStringLiteral("SentakuGamen.Image1 + Picture1"), kSelectionWindow, {}};
        for (int index = 0; index < 2; ++index) {
            const int s = index + 1;
            QImage both = portrait.image[index].convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&both);
            // The window shows the top 23 rows of the patch.
            const QImage& closed = patch.image[index];
            p.drawImage(kPatchOffset * s, closed, QRect(0, 0, closed.width(), closed.height() - s));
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

    std::vector<Picture> pictures{
        {QStringLiteral("ProgramIcon"), QStringLiteral("ProgramIcon"), {}},
        {QStringLiteral("SentakuGamen.Image1"), QStringLiteral("SentakuGamen.Image1"), {}},
        {QStringLiteral("SentakuGamen.Picture1"), QStringLiteral("SentakuGamen.Picture1"), {}},
        {QStringLiteral("Demoform.Icon"), QStringLiteral("Demoform.Icon"), {}},
    };
    for (int i = 0; i < 8; ++i)
        pictures.push_back(
            {QStringLiteral("Demoform.Image2(%1)").arg(i), QStringLiteral("Demoform.Image2-%1").arg(i), {}});
    for (int i = 0; i < 4; ++i)
        pictures.push_back(
            {QStringLiteral("MainGamen.Image2(%1)").arg(i), QStringLiteral("MainGamen.Image2-%1").arg(i), {}});

    for (int index = 0; index < 2; ++index) {
        const int s = index + 1;
        pictures[0].image[index] = programIcon(src, s);
        pictures[1].image[index] = portrait(src, s);
        pictures[2].image[index] = mouthPatch(src, s);
        pictures[3].image[index] = doodleIcon(src, s);
        const auto demo = demoFrames(src, s);
        for (int i = 0; i < 8; ++i)
            pictures[4 + i].image[index] = demo[i];
        const auto drill = teacherFrames(src, s);
        for (int i = 0; i < 4; ++i)
            pictures[12 + i].image[index] = drill[i];
    }

    QDir().mkpath(assets.filePath(QStringLiteral("pictures")));
    bool ok = true;
    for (const Picture& p : pictures) {
        ok &= writePng(p.image[0], assets.filePath(QStringLiteral("pictures/%1.png").arg(p.file)));
        ok &= writePng(p.image[1], assets.filePath(QStringLiteral("pictures/%1@2x.png").arg(p.file)));
    }
    ok &= writePng(contactSheet(pictures), assets.filePath(QStringLiteral("contact-sheet.png")));

    QDir().mkpath(assets.filePath(QStringLiteral("icons")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok &= writePng(desktopIcon(pictures[0].image[0], pictures[0].image[1], size),
            assets.filePath(QStringLiteral("icons/fuwapomu-%1.png").arg(size)));
    QFile svg(assets.filePath(QStringLiteral("icons/fuwapomu.svg")));
    const QByteArray svgText = iconSvg(pictures[0].image[1]);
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
    if (warnings > 0)
        std::fprintf(stderr, "assetgen: %d warning(s)\n", warnings);
    return ok ? 0 : 1;
}
