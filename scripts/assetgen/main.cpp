// assetgen <assets-dir>
//
// Draws every picture of the game from the hand-written SVG sources in
// <assets-dir>/src, at natural size and at twice that size (the "@2x" files
// for 200 % desktops), and writes them as PNG to <assets-dir>/pictures.
// Frames of one animation are composed from a base frame: the variant is
// rendered whole, but only its box or strip is copied onto the base, so two
// frames can differ nowhere else.  Also writes two contact sheets for looking
// at the pictures and synthesizes the opening jingle TODEMO.WAV.
//
// The output depends on nothing but the sources: running it twice gives the
// same bytes.

#include "jingle.h"
#include "raster.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <algorithm>
#include <vector>

using namespace assetgen;

namespace {

const QColor kWhite(0xff, 0xff, 0xff);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kSkin(0xff, 0xc1, 0xa2);
const QColor kSelectionWindow(0xff, 0xe0, 0xc0);

// Regions that the animations rely on, in pixels at natural size.
const QRect kMouthBox(66, 75, 25, 5);      // drill mascot: talking changes only this
const QRect kPointerStrip(0, 38, 47, 112); // drill mascot: hinting changes only this
const QRect kWandStrip(44, 0, 12, 50);     // demo frames 0 and 1 differ only here
const QPoint kPatchOffset(67, 133);        // the closed-mouth patch on the portrait

// The standard 16-colour palette of the demo window's doodle icon.
const QVector<QRgb> kPalette16{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
    0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};

QRect scaled(const QRect& r, int s)
{
    return QRect(r.topLeft() * s, r.size() * s);
}

class Sources {
public:
    explicit Sources(QString dir) : dir_(std::move(dir)) {}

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
    QString file;  // file name stem in pictures/
    QImage image[2]; // natural size, twice the size
};

QImage programIcon(const Sources& src, int s)
{
    QImage icon = flattenOnto(src.draw(QStringLiteral("icon.svg"), QSize(32, 32), s, Qt::transparent), kSkin);
    // The top-left corner is cut off: two pixels on rows 0 to 2, one on rows 3 to 5.
    for (int y = 0; y < 6 * s; ++y) {
        const int width = (y < 3 * s ? 2 : 1) * s;
        for (int x = 0; x < width; ++x)
            icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return icon;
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
    return quantize(src.draw(QStringLiteral("doodle.svg"), QSize(32, 32), s, Qt::transparent), kPalette16);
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
    const QString creature = QStringLiteral("creature.svg");
    const QStringList views{QStringLiteral("front"), QStringLiteral("quarter-right"), QStringLiteral("back"),
                            QStringLiteral("quarter-left")};
    auto view = [&](const QString& shown, bool lifted) {
        Layers layers;
        for (const QString& v : views)
            layers.insert(v, v == shown);
        layers.insert(QStringLiteral("wand-level"), !lifted);
        layers.insert(QStringLiteral("wand-lifted"), lifted);
        return src.draw(creature, QSize(60, 50), s, kBlack, layers);
    };
    const QImage f0 = view(QStringLiteral("front"), false);
    const QImage f1 = compose(f0, view(QStringLiteral("front"), true), scaled(kWandStrip, s),
                              QStringLiteral("creature lifting the wand"));

    const QString girl = QStringLiteral("girl.svg");
    const QStringList poses{QStringLiteral("pose-up"), QStringLiteral("pose-down"), QStringLiteral("pose-wink")};
    auto pose = [&](const QString& shown) {
        Layers layers;
        for (const QString& p : poses)
            layers.insert(p, p == shown);
        return src.draw(girl, QSize(60, 100), s, kBlack, layers);
    };
    return {f0,
            f1,
            view(QStringLiteral("quarter-right"), false),
            view(QStringLiteral("back"), false),
            view(QStringLiteral("quarter-left"), false),
            pose(QStringLiteral("pose-up")),
            pose(QStringLiteral("pose-down")),
            pose(QStringLiteral("pose-wink"))};
}

bool writePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(0); // for PNG: the strongest zlib compression
    if (!writer.write(image)) {
        std::fprintf(stderr, "assetgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

void checkerboard(QPainter& p, const QRect& r, int cell)
{
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y <= r.bottom(); y += cell)
        for (int x = r.left(); x <= r.right(); x += cell)
            p.fillRect(QRect(x, y, cell, cell),
                       (((x - r.left()) / cell + (y - r.top()) / cell) % 2) ? QColor(0xd8, 0xd8, 0xd8) : QColor(0xf4, 0xf4, 0xf4));
    p.restore();
}

// Every picture enlarged to four times its natural size (zoom 4 of the
// natural pictures, zoom 2 of the @2x ones), on a checkerboard that shows
// transparency, plus the portrait with its patch laid on as the window shows it.
QImage contactSheet(const std::vector<Picture>& pictures, int index, int zoom)
{
    auto find = [&](const QString& asset) -> const QImage& {
        for (const Picture& p : pictures)
            if (p.asset == asset)
                return p.image[index];
        std::fprintf(stderr, "assetgen: no picture %s\n", qPrintable(asset));
        std::exit(1);
    };
    const int s = index + 1;
    QImage withPatch(find(QStringLiteral("SentakuGamen.Image1")).size(), QImage::Format_ARGB32_Premultiplied);
    withPatch.fill(kSelectionWindow);
    {
        QPainter p(&withPatch);
        p.drawImage(0, 0, find(QStringLiteral("SentakuGamen.Image1")));
        // The window shows the top 23 rows of the patch.
        const QImage& patch = find(QStringLiteral("SentakuGamen.Picture1"));
        p.drawImage(kPatchOffset * s, patch, QRect(0, 0, patch.width(), patch.height() - s));
    }

    struct Cell {
        QString label;
        QImage image;
    };
    std::vector<std::vector<Cell>> rows;
    rows.push_back({{QStringLiteral("ProgramIcon"), find(QStringLiteral("ProgramIcon"))},
                    {QStringLiteral("Demoform.Icon"), find(QStringLiteral("Demoform.Icon"))},
                    {QStringLiteral("SentakuGamen.Picture1"), find(QStringLiteral("SentakuGamen.Picture1"))},
                    {QStringLiteral("SentakuGamen.Image1"), find(QStringLiteral("SentakuGamen.Image1"))},
                    {QStringLiteral("Image1 + Picture1 on the window"), withPatch.convertToFormat(QImage::Format_ARGB32)}});
    std::vector<Cell> drill;
    for (int i = 0; i < 4; ++i)
        drill.push_back({QStringLiteral("MainGamen.Image2(%1)").arg(i), find(QStringLiteral("MainGamen.Image2(%1)").arg(i))});
    rows.push_back(drill);
    std::vector<Cell> demo;
    for (int i = 0; i < 8; ++i)
        demo.push_back({QStringLiteral("Demoform.Image2(%1)").arg(i), find(QStringLiteral("Demoform.Image2(%1)").arg(i))});
    rows.push_back(demo);

    const int gap = 24, label = 28;
    int width = gap, height = gap;
    for (const auto& row : rows) {
        int w = gap, h = 0;
        for (const Cell& c : row) {
            w += c.image.width() * zoom + gap;
            h = std::max(h, c.image.height() * zoom);
        }
        width = std::max(width, w);
        height += h + label + gap;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x70, 0x70, 0x78));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);
    int y = gap;
    for (const auto& row : rows) {
        int x = gap, h = 0;
        for (const Cell& c : row) {
            const QImage big = enlarge(c.image, zoom);
            const QRect r(QPoint(x, y), big.size());
            checkerboard(p, r, 8);
            p.drawImage(r.topLeft(), big);
            p.setPen(Qt::white);
            p.drawText(QRect(x, y + big.height() + 4, std::max(big.width(), 200), label - 4),
                       Qt::AlignLeft | Qt::AlignTop, c.label);
            x += big.width() + gap;
            h = std::max(h, big.height());
        }
        y += h + label + gap;
    }
    return sheet;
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
        pictures.push_back({QStringLiteral("Demoform.Image2(%1)").arg(i), QStringLiteral("Demoform.Image2-%1").arg(i), {}});
    for (int i = 0; i < 4; ++i)
        pictures.push_back({QStringLiteral("MainGamen.Image2(%1)").arg(i), QStringLiteral("MainGamen.Image2-%1").arg(i), {}});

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
    ok &= writePng(contactSheet(pictures, 0, 4), assets.filePath(QStringLiteral("contact-sheet.png")));
    ok &= writePng(contactSheet(pictures, 1, 2), assets.filePath(QStringLiteral("contact-sheet@2x.png")));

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
