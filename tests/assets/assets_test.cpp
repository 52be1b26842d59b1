// The pictures compiled into the program and the jingle beside it: sizes,
// opacity, and the pixel registration between frames and overlays that the
// animations rely on, at natural size and at twice the size; the files of
// assets/pictures.list (read through PictureList.h) on disk and in MANIFEST.md.

#include "PictureList.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fuwapomu {
// How a picture of the list appears among a test's parameters: GoogleTest
// looks for this beside the type.
static void PrintTo(const ListedPicture& p, std::ostream* os) { *os << p.asset; }
} // namespace fuwapomu

namespace {

using fuwapomu::Backdrop;
using fuwapomu::ListedPicture;
using fuwapomu::Pictures;

constexpr QRgb Skin = 0xffffc1a2;
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;

QImage picture(const QString& asset, int scale)
{
    const QString path
        = QStringLiteral(":/pictures/%1%2.png").arg(asset, scale == 2 ? QStringLiteral("@2x") : QString());
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

QRect scaled(const QRect& r, int s) { return QRect(r.topLeft() * s, r.size() * s); }

std::string colour(QRgb c)
{
    return QStringLiteral("#%1 alpha %2").arg(c & 0xffffff, 6, 16, QLatin1Char('0')).arg(qAlpha(c)).toStdString();
}

// The first pixel at which two frames differ outside the given region, if any.
std::optional<QPoint> firstDifferenceOutside(const QImage& a, const QImage& b, const QRect& region)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!region.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

int differencesInside(const QImage& a, const QImage& b, const QRect& region)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

struct AssetAtScale {
    ListedPicture design;
    int scale;
};

void PrintTo(const AssetAtScale& a, std::ostream* os) { *os << a.design.asset << " at " << a.scale << "x"; }

std::vector<AssetAtScale> everyAssetAtBothScales()
{
    std::vector<AssetAtScale> all;
    for (const ListedPicture& a : Pictures)
        for (int s : {1, 2})
            all.push_back({a, s});
    return all;
}

// "Demoform.Image2(0)" -> "Demoform_Image2_0_", usable in a test name.
std::string identifier(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::string testName(const testing::TestParamInfo<AssetAtScale>& info)
{
    return identifier(info.param.design.asset) + (info.param.scale == 2 ? "_2x" : "_1x");
}

class EveryAsset : public testing::TestWithParam<AssetAtScale> {
protected:
    void SetUp() override
    {
        image = picture(QString::fromLatin1(GetParam().design.asset), GetParam().scale);
        ASSERT_FALSE(image.isNull()) << "not in the resources";
    }
    QImage image;
};

TEST_P(EveryAsset, LoadsAtItsPixelSize)
{
    const auto& [asset, s] = GetParam();
    EXPECT_EQ(image.size(), QSize(asset.width * s, asset.height * s));
}

TEST_P(EveryAsset, HasItsBackdrop)
{
    const auto& [asset, s] = GetParam();
    const QPoint corners[]
        = {{0, 0}, {image.width() - 1, 0}, {0, image.height() - 1}, {image.width() - 1, image.height() - 1}};
    switch (asset.backdrop) {
    case Backdrop::White:
    case Backdrop::Black:
    case Backdrop::PlainSkin: {
        const QRgb expected = asset.backdrop == Backdrop::White ? White
            : asset.backdrop == Backdrop::Black                 ? Black
                                                                : Skin;
        for (const QPoint& c : corners)
            EXPECT_EQ(colour(image.pixel(c)), colour(expected)) << "corner " << c.x() << "," << c.y();
        int exact = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << "at " << x << "," << y;
                exact += image.pixel(x, y) == expected;
            }
        // The backdrop is one exact colour, not a noisy near-white or near-black.
        EXPECT_GT(exact, image.width() * image.height() / 3) << "pixels of exactly " << colour(expected);
        break;
    }
    case Backdrop::Transparent: {
        for (const QPoint& c : corners)
            EXPECT_EQ(qAlpha(image.pixel(c)), 0) << "corner " << c.x() << "," << c.y();
        int transparent = 0, opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                transparent += qAlpha(image.pixel(x, y)) == 0;
                opaque += qAlpha(image.pixel(x, y)) == 255;
            }
        const int total = image.width() * image.height();
        EXPECT_GT(transparent, total / 5) << "the backdrop should show through around the figure";
        EXPECT_GT(opaque, total / 10) << "the figure itself is opaque";
        break;
    }
    case Backdrop::CutCorner:
        // Only the top-left corner is cut off: two pixels on each of rows 0-2
        // and one on each of rows 3-5 (each pixel doubled at 2x).
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int cut = y < 3 * s ? 2 * s : y < 6 * s ? s : 0;
                ASSERT_EQ(qAlpha(image.pixel(x, y)), x < cut ? 0 : 255) << "at " << x << "," << y;
            }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(assets, EveryAsset, testing::ValuesIn(everyAssetAtBothScales()), testName);

class AtBothScales : public testing::TestWithParam<int> { };

std::string scaleName(const testing::TestParamInfo<int>& info) { return info.param == 2 ? "2x" : "1x"; }

// Assets of one file in pictures.list (the program icon is the icon of the
// selection and drill windows too) are the same picture; assets of different
// files are different pictures, so that no frame of an animation stands still.
TEST_P(AtBothScales, AssetsAreTheSamePictureExactlyWhenTheyShareAFile)
{
    const int s = GetParam();
    std::vector<QImage> images;
    for (const ListedPicture& p : Pictures)
        images.push_back(picture(QString::fromLatin1(p.asset), s));
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            const ListedPicture& a = Pictures[i];
            const ListedPicture& b = Pictures[j];
            const bool sameFile = std::string(a.file) == b.file;
            EXPECT_EQ(images[i] == images[j], sameFile)
                << a.asset << " and " << b.asset << (sameFile ? " share a file" : " have files of their own");
        }
}

TEST_P(AtBothScales, DemoIconIsADoodleInTheSixteenStandardColours)
{
    const int s = GetParam();
    const QSet<QRgb> palette{0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080,
        0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    const QImage icon = picture(QStringLiteral("Demoform.Icon"), s);
    QSet<QRgb> used;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ASSERT_EQ(qAlpha(p), 255) << "the mask is one bit, at " << x << "," << y;
            ASSERT_TRUE(palette.contains(p)) << colour(p) << " at " << x << "," << y;
            used.insert(p);
        }
    // Green-and-cyan eyes, red-and-magenta smile, blue rays and legs, red feet.
    for (QRgb c : {0xff00ff00u, 0xff00ffffu, 0xffff0000u, 0xffff00ffu, 0xff0000ffu})
        EXPECT_TRUE(used.contains(c)) << colour(c);
}

// The drill mascot talks by swapping frames 2 and 3 and points by swapping
// 0 and 1; the two pairs differ in the arm with the pointer.
TEST_P(AtBothScales, DrillFramesDifferOnlyInTheMouthOrTheArm)
{
    const int s = GetParam();
    const QRect mouth = scaled(QRect(66, 75, 25, 5), s);
    const QRect arm = scaled(QRect(0, 38, 47, 112), s);
    QImage f[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = picture(QStringLiteral("MainGamen.Image2(%1)").arg(i), s);
        ASSERT_FALSE(f[i].isNull());
    }
    struct Pair {
        int a, b;
        QRect region;
        const char* what;
    };
    const Pair pairs[] = {
        {1, 0, mouth, "mouth box"},
        {3, 2, mouth, "mouth box"},
        {2, 0, arm, "pointer-arm strip"},
        {3, 1, arm, "pointer-arm strip"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << "frames " << p.a << " and " << p.b << ", " << p.what);
        const auto outside = firstDifferenceOutside(f[p.a], f[p.b], p.region);
        EXPECT_FALSE(outside.has_value()) << "differ at " << outside->x() << "," << outside->y();
        // A talking or pointing frame that equals its partner would not move.
        EXPECT_GT(differencesInside(f[p.a], f[p.b], p.region), 10 * s * s);
    }
}

TEST_P(AtBothScales, ClosedMouthPatchIsSkinWithAThinSmile)
{
    const int s = GetParam();
    const QImage patch = picture(QStringLiteral("SentakuGamen.Picture1"), s);
    ASSERT_EQ(patch.size(), QSize(65 * s, 24 * s));
    // The line: columns 14-44 of row 12, ends turned up to columns 13 and 45 of row 11.
    auto isLine = [&](int x, int y) {
        const int px = x / s, py = y / s;
        return (py == 12 && px >= 14 && px <= 44) || (py == 11 && (px == 13 || px == 45));
    };
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x)
            ASSERT_EQ(colour(patch.pixel(x, y)), colour(isLine(x, y) ? Black : Skin)) << "at " << x << "," << y;
}

// The patch is laid over the portrait 67 and 133 pixels in, and blinked to
// close the laughing mouth; it must read as part of the same face.
TEST_P(AtBothScales, PatchCoversTheLaughingMouthSeamlessly)
{
    const int s = GetParam();
    const QImage portrait = picture(QStringLiteral("SentakuGamen.Image1"), s);
    const QImage patch = picture(QStringLiteral("SentakuGamen.Picture1"), s);
    ASSERT_FALSE(portrait.isNull());
    ASSERT_FALSE(patch.isNull());
    const QRect under(QPoint(67, 133) * s, patch.size());
    const QRect mouth = scaled(QRect(75, 142, 41, 14), s);

    // Everything under the patch and one pixel around it is plain skin, but
    // for the laughing mouth.
    const QRect ring = under.adjusted(-1, -1, 1, 1);
    int mouthPixels = 0;
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const QRgb p = portrait.pixel(x, y);
            if (mouth.contains(x, y)) {
                mouthPixels += p != Skin;
                continue;
            }
            ASSERT_EQ(colour(p), colour(Skin)) << "portrait at " << x << "," << y;
        }
    EXPECT_GT(mouthPixels, 150 * s * s) << "the portrait should laugh with an open mouth";

    // The patch's line lies on the portrait's rows 144-145, columns 80-112.
    QRect line;
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x)
            if (patch.pixel(x, y) == Black)
                line |= QRect(under.topLeft() + QPoint(x, y), QSize(1, 1));
    EXPECT_EQ(line, scaled(QRect(80, 144, 33, 2), s));
}

TEST_P(AtBothScales, DemoFramesZeroAndOneDifferOnlyInTheWand)
{
    const int s = GetParam();
    const QImage f0 = picture(QStringLiteral("Demoform.Image2(0)"), s);
    const QImage f1 = picture(QStringLiteral("Demoform.Image2(1)"), s);
    const QRect wand = scaled(QRect(44, 0, 12, 50), s);
    const auto outside = firstDifferenceOutside(f0, f1, wand);
    EXPECT_FALSE(outside.has_value()) << "differ at " << outside->x() << "," << outside->y();
    EXPECT_GT(differencesInside(f0, f1, wand), 10 * s * s);
}

// The mascot is recognisable by her colours in every picture of her.
TEST_P(AtBothScales, MascotPicturesUseHerColours)
{
    const int s = GetParam();
    struct Expect {
        const char* asset;
        std::vector<QRgb> colours;
    };
    const std::vector<QRgb> shared{0xffffc1a2, 0xff4800ff, 0xff0026bf, 0xff8d4e00, 0xfff7ccff, 0xffd99a00, 0xff6a66ff};
    const Expect expectations[] = {
        {"SentakuGamen.Image1", {0xffffea99, 0xffff9999, 0xffb36400, 0xff5d5d5d}},
        {"MainGamen.Image2(0)", {0xfffff4cc}},
        {"MainGamen.Image2(2)", {0xfffff4cc}},
        {"ProgramIcon", {0xffffc1a2, 0xff8d4e00, 0xff0026bf, 0xffff5353}},
    };
    for (const Expect& e : expectations) {
        SCOPED_TRACE(e.asset);
        const QImage image = picture(QString::fromLatin1(e.asset), s);
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                used.insert(image.pixel(x, y));
        std::vector<QRgb> wanted = e.colours;
        if (QByteArray(e.asset) != "ProgramIcon")
            wanted.insert(wanted.end(), shared.begin(), shared.end());
        for (QRgb c : wanted)
            EXPECT_TRUE(used.contains(c)) << colour(c);
    }
}

INSTANTIATE_TEST_SUITE_P(assets, AtBothScales, testing::Values(1, 2), scaleName);

// The icons' one-bit masks: the program icon loses only its cut corner, the
// demo window's doodle is mostly backdrop.
TEST_P(AtBothScales, IconsHaveTheirExactCountOfTransparentPixels)
{
    const int s = GetParam();
    const struct {
        const char* asset;
        int transparent; // of 1024 at natural size
    } icons[] = {{"ProgramIcon", 9}, {"SentakuGamen.Icon", 9}, {"MainGamen.Icon", 9}, {"Demoform.Icon", 758}};
    for (const auto& icon : icons) {
        const QImage image = picture(QString::fromLatin1(icon.asset), s);
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                transparent += qAlpha(image.pixel(x, y)) == 0;
        EXPECT_EQ(transparent, icon.transparent * s * s) << icon.asset;
    }
}

// Where a picture's description names a colour for a part of it, that part
// shows the colour itself, as whole pixels, not a blend that merely comes
// near it; and a part the description leaves out of a view is not there.
struct NamedColour {
    const char* asset;
    QRgb colour;
    QRect region; // at natural size
    int least; // pixels of exactly that colour in the region at natural size
    const char* what;
};

void PrintTo(const NamedColour& n, std::ostream* os) { *os << n.asset << " " << n.what; }

constexpr int Absent = -1; // "least" of a part that must be missing

const NamedColour NamedColours[] = {
    {"ProgramIcon", 0xff8d4e00, {0, 6, 6, 26}, 40, "brown hair at the left"},
    {"ProgramIcon", 0xff462700, {0, 0, 32, 32}, 30, "darker strands"},
    {"ProgramIcon", 0xff0026bf, {0, 0, 32, 6}, 60, "band of the cap along the top edge"},
    {"ProgramIcon", 0xff000000, {6, 12, 20, 11}, 40, "black outlines of the eyes"},
    {"ProgramIcon", 0xffffffff, {6, 12, 20, 11}, 4, "white highlights of the eyes"},
    {"ProgramIcon", 0xffff5353, {26, 20, 6, 9}, 5, "red cross at the right edge, level with the mouth"},
    {"ProgramIcon", 0xffffc1a2, {8, 20, 16, 10}, 60, "skin"},
    {"Demoform.Icon", 0xff00ff00, {8, 8, 17, 14}, 40, "green of the eyes"},
    {"Demoform.Icon", 0xff00ffff, {8, 8, 17, 14}, 40, "cyan of the eyes"},
    {"Demoform.Icon", 0xffff0000, {18, 2, 11, 7}, 15, "red bow at the upper right"},
    {"Demoform.Icon", 0xffff00ff, {28, 0, 4, 32}, 20, "magenta stick down the right edge"},
    {"Demoform.Icon", 0xffff0000, {0, 27, 32, 5}, 10, "red feet at the bottom"},
    {"Demoform.Icon", 0xff0000ff, {0, 0, 32, 32}, 20, "blue rays and legs"},
    // The little creature: front, lifted wand, quarter right, back, quarter left.
    {"Demoform.Image2(0)", 0xff3fffde, {15, 8, 15, 24}, 30, "left eye"},
    {"Demoform.Image2(0)", 0xff3fffde, {30, 8, 16, 24}, 30, "right eye"},
    {"Demoform.Image2(0)", 0xff3fffa7, {30, 0, 30, 16}, 10, "bow at the upper right"},
    {"Demoform.Image2(0)", 0xffff0000, {0, 43, 30, 7}, 15, "left foot"},
    {"Demoform.Image2(0)", 0xffff0000, {30, 43, 30, 7}, 15, "right foot"},
    {"Demoform.Image2(0)", 0xffe8c9b9, {0, 0, 60, 50}, 40, "peach rays, arm and legs"},
    {"Demoform.Image2(1)", 0xff3fffde, {15, 8, 31, 24}, 60, "both eyes"},
    {"Demoform.Image2(1)", 0xff3fffa7, {30, 0, 30, 16}, 10, "bow at the upper right"},
    {"Demoform.Image2(2)", 0xff3fffde, {30, 8, 16, 24}, 20, "one eye right of the centre"},
    {"Demoform.Image2(2)", 0xff3fffde, {0, 0, 30, 50}, Absent, "no eye left of the centre"},
    {"Demoform.Image2(2)", 0xff3fffa7, {0, 0, 60, 50}, Absent, "no bow"},
    {"Demoform.Image2(2)", 0xffbffff4, {0, 0, 60, 50}, Absent, "no wand"},
    {"Demoform.Image2(2)", 0xffff0000, {30, 43, 30, 7}, 15, "one foot at the lower right"},
    {"Demoform.Image2(2)", 0xffff0000, {0, 43, 30, 7}, Absent, "no foot at the lower left"},
    {"Demoform.Image2(3)", 0xff3fffde, {0, 0, 60, 50}, Absent, "no eyes from behind"},
    {"Demoform.Image2(3)", 0xff3fffa7, {0, 0, 30, 16}, 10, "bow at the upper left"},
    {"Demoform.Image2(3)", 0xffbffff4, {0, 0, 15, 50}, 15, "wand at the left edge"},
    {"Demoform.Image2(3)", 0xffff0000, {0, 43, 30, 7}, 15, "left foot"},
    {"Demoform.Image2(3)", 0xffff0000, {30, 43, 30, 7}, 15, "right foot"},
    {"Demoform.Image2(4)", 0xff3fffde, {15, 8, 15, 24}, 20, "one eye left of the centre"},
    {"Demoform.Image2(4)", 0xff3fffde, {30, 0, 30, 50}, Absent, "no eye right of the centre"},
    {"Demoform.Image2(4)", 0xff3fffa7, {0, 0, 30, 16}, 10, "bow above the eye"},
    {"Demoform.Image2(4)", 0xffbffff4, {25, 0, 10, 50}, 15, "wand upright in the middle"},
    {"Demoform.Image2(4)", 0xffff0000, {0, 43, 30, 7}, 15, "one foot at the lower left"},
    {"Demoform.Image2(4)", 0xffff0000, {30, 43, 30, 7}, Absent, "no foot at the lower right"},
    // The girl with the wand: up, down, the wink.
    {"Demoform.Image2(5)", 0xffc04000, {0, 0, 60, 45}, 150, "auburn hair"},
    {"Demoform.Image2(5)", 0xff3bff00, {30, 0, 30, 25}, 8, "green bow at the right of her head"},
    {"Demoform.Image2(5)", 0xffd87900, {0, 55, 60, 30}, 150, "tan skirt"},
    {"Demoform.Image2(5)", 0xffff4f00, {0, 85, 60, 15}, 20, "orange-red shoes"},
    {"Demoform.Image2(5)", 0xff81e0d1, {30, 0, 30, 50}, 15, "wand raised at the right"},
    {"Demoform.Image2(6)", 0xff81e0d1, {0, 60, 30, 40}, 15, "wand held low to the lower left"},
    {"Demoform.Image2(6)", 0xff81e0d1, {0, 0, 60, 50}, Absent, "nothing of the wand up high"},
    {"Demoform.Image2(7)", 0xff81e0d1, {30, 0, 30, 50}, 15, "wand out to the upper right"},
    {"Demoform.Image2(7)", 0xffff4f00, {0, 60, 25, 25}, 8, "right shoe kicked up behind her"},
    // The teacher: pointer in frames 0 and 1 only.
    {"MainGamen.Image2(0)", 0xff000000, {0, 38, 25, 52}, 10, "black pointer up and to the left"},
    {"MainGamen.Image2(2)", 0xff000000, {0, 38, 25, 52}, Absent, "no pointer with the arms down"},
    {"MainGamen.Image2(0)", 0xfffff4cc, {88, 105, 62, 45}, 400, "cream book at the lower right"},
    {"MainGamen.Image2(2)", 0xfffff4cc, {88, 105, 62, 45}, 400, "cream book at the lower right"},
    {"MainGamen.Image2(0)", 0xff4800ff, {0, 0, 150, 40}, 300, "violet top of the mortarboard"},
    {"MainGamen.Image2(0)", 0xff0026bf, {40, 25, 75, 20}, 100, "royal-blue band of the cap"},
    {"MainGamen.Image2(0)", 0xff8d4e00, {0, 0, 150, 150}, 400, "brown bob"},
    {"MainGamen.Image2(0)", 0xff000000, {0, 0, 150, 150}, 300, "black outlines, as in the portrait"},
    {"MainGamen.Image2(2)", 0xff000000, {0, 0, 150, 150}, 300, "black outlines, as in the portrait"},
    // The portrait.
    {"SentakuGamen.Image1", 0xffb36400, {55, 85, 85, 40}, 100, "brown irises"},
    {"SentakuGamen.Image1", 0xff5d5d5d, {55, 85, 85, 40}, 100, "grey pupils"},
    {"SentakuGamen.Image1", 0xffff9999, {75, 142, 41, 14}, 40, "laughing mouth"},
    {"SentakuGamen.Image1", 0xff6a66ff, {70, 248, 52, 44}, 400, "lavender-blue pocket"},
    {"SentakuGamen.Image1", 0xffffea99, {70, 248, 52, 44}, 200, "cream-yellow letter P"},
    {"SentakuGamen.Image1", 0xffd99a00, {55, 230, 80, 16}, 30, "ochre buttons on the straps"},
    {"SentakuGamen.Image1", 0xff0026bf, {0, 190, 241, 110}, 1500, "blue overalls"},
    {"SentakuGamen.Image1", 0xff4800ff, {0, 0, 241, 60}, 1200, "violet top of the mortarboard"},
    {"SentakuGamen.Image1", 0xff000000, {0, 0, 241, 300}, 700, "black outlines"},
};

struct NamedColourAtScale {
    NamedColour named;
    int scale;
};

void PrintTo(const NamedColourAtScale& n, std::ostream* os)
{
    PrintTo(n.named, os);
    *os << " at " << n.scale << "x";
}

class DescribedColour : public testing::TestWithParam<NamedColourAtScale> { };

TEST_P(DescribedColour, ShowsInItsPartAsWholePixels)
{
    const auto& [n, s] = GetParam();
    const QImage image = picture(QString::fromLatin1(n.asset), s);
    ASSERT_FALSE(image.isNull());
    const QRect region = scaled(n.region, s);
    int exact = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            exact += image.pixel(x, y) == n.colour;
    if (n.least == Absent)
        EXPECT_EQ(exact, 0) << colour(n.colour);
    else
        // At twice the size the part has four times the pixels; at least
        // twice as many must keep the exact colour.
        EXPECT_GE(exact, n.least * s) << colour(n.colour);
}

std::vector<NamedColourAtScale> everyNamedColourAtBothScales()
{
    std::vector<NamedColourAtScale> all;
    for (const NamedColour& n : NamedColours)
        for (int s : {1, 2})
            all.push_back({n, s});
    return all;
}

INSTANTIATE_TEST_SUITE_P(assets, DescribedColour, testing::ValuesIn(everyNamedColourAtBothScales()),
    [](const testing::TestParamInfo<NamedColourAtScale>& info) {
        return std::to_string(info.index / 2) + "_" + identifier(info.param.named.asset)
            + (info.param.scale == 2 ? "_2x" : "_1x");
    });

// The @2x picture is the same picture as the natural one: almost everywhere
// the 2 x 2 block of a natural pixel comes close to it, averaged over the
// block (a smooth rendering) or in one of its pixels (a drawing whose
// outlines stay one pixel wide at twice the size).
class DoubleSize : public testing::TestWithParam<ListedPicture> { };

TEST_P(DoubleSize, MatchesTheNaturalPicture)
{
    const ListedPicture& a = GetParam();
    const QImage one = picture(QString::fromLatin1(a.asset), 1);
    const QImage two = picture(QString::fromLatin1(a.asset), 2);
    ASSERT_FALSE(one.isNull());
    ASSERT_EQ(two.size(), one.size() * 2);
    // Distance of premultiplied colours and alpha.
    auto distance = [](const int(&a)[4], QRgb p) {
        const int alpha = qAlpha(p);
        return std::abs(a[0] - qRed(p) * alpha / 255) + std::abs(a[1] - qGreen(p) * alpha / 255)
            + std::abs(a[2] - qBlue(p) * alpha / 255) + std::abs(a[3] - alpha);
    };
    int far = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb natural = one.pixel(x, y);
            int sum[4] = {0, 0, 0, 0};
            int nearest = INT_MAX;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb p = two.pixel(2 * x + dx, 2 * y + dy);
                    const int alpha = qAlpha(p);
                    const int q[4] = {qRed(p) * alpha / 255, qGreen(p) * alpha / 255, qBlue(p) * alpha / 255, alpha};
                    for (int i = 0; i < 4; ++i)
                        sum[i] += q[i];
                    nearest = std::min(nearest, distance(q, natural));
                }
            const int average[4] = {sum[0] / 4, sum[1] / 4, sum[2] / 4, sum[3] / 4};
            far += distance(average, natural) > 160 && nearest > 160;
        }
    EXPECT_LT(far, one.width() * one.height() / 20) << far << " pixels differ strongly";
}

INSTANTIATE_TEST_SUITE_P(assets, DoubleSize, testing::ValuesIn(Pictures),
    [](const testing::TestParamInfo<ListedPicture>& info) { return identifier(info.param.asset); });

// The program icon for the desktop's icon theme, at each size a theme asks
// for: the drawn icon itself at 32 and 64, the same face everywhere, the
// top-left corner cut off and every other pixel opaque.
class DesktopIcon : public testing::TestWithParam<int> { };

TEST_P(DesktopIcon, IsTheProgramIconAtThatSize)
{
    const int size = GetParam();
    const QImage icon = QImage(QStringLiteral(FUWAPOMU_ASSETS_DIR "/icons/fuwapomu-%1.png").arg(size))
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    ASSERT_EQ(icon.size(), QSize(size, size));
    if (size == 32 || size == 64) {
        EXPECT_TRUE(icon == picture(QStringLiteral("ProgramIcon"), size / 32)) << "the drawn picture itself";
        return;
    }
    // Compared with the drawn icon at 32: averaged over the area of each of
    // its pixels, the colours agree nearly everywhere.
    const QImage drawn = picture(QStringLiteral("ProgramIcon"), 1);
    int far = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRect area(x * size / 32, y * size / 32, std::max(1, size / 32), std::max(1, size / 32));
            long sum[3] = {0, 0, 0}, n = 0;
            for (int yy = area.top(); yy <= area.bottom(); ++yy)
                for (int xx = area.left(); xx <= area.right(); ++xx) {
                    const QRgb p = icon.pixel(xx, yy);
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), ++n;
                }
            const QRgb p = drawn.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            far += std::abs(sum[0] / n - qRed(p)) + std::abs(sum[1] / n - qGreen(p)) + std::abs(sum[2] / n - qBlue(p))
                > 200;
        }
    EXPECT_LT(far, 32 * 32 / 6) << far << " places differ strongly from the drawn icon";
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the cut corner";
    for (const QPoint& corner : {QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 255) << corner.x() << "," << corner.y();
}

INSTANTIATE_TEST_SUITE_P(assets, DesktopIcon, testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
    [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "px"; });

// ---------------------------------------------------------------------------
// The list of the pictures, the files on disk and their description

// The files that pictures.list implies, by path in assets/, with their sizes:
// <file>.png and <file>@2x.png of each picture.
std::map<std::string, QSize> listedFiles()
{
    std::map<std::string, QSize> files;
    for (const ListedPicture& p : Pictures) {
        const std::string stem = std::string("pictures/") + p.file;
        files[stem + ".png"] = QSize(p.width, p.height);
        files[stem + "@2x.png"] = QSize(p.width, p.height) * 2;
    }
    return files;
}

// Each file the list implies is among the files found, and nothing else is.
void expectTheListedFiles(const std::set<std::string>& found, const char* where)
{
    const auto listed = listedFiles();
    for (const auto& [file, size] : listed)
        EXPECT_TRUE(found.contains(file)) << "pictures.list implies " << file << ", missing from " << where;
    for (const std::string& file : found)
        EXPECT_TRUE(listed.contains(file)) << where << " has " << file << ", which pictures.list does not imply";
}

TEST(PictureList, NamesEveryFileInThePicturesFolder)
{
    std::set<std::string> found;
    for (const QString& name : QDir(QStringLiteral(FUWAPOMU_ASSETS_DIR "/pictures")).entryList(QDir::Files))
        found.insert("pictures/" + name.toStdString());
    expectTheListedFiles(found, "assets/pictures");
}

// MANIFEST.md's table describes each file in a row of its own, "| `<path>` |
// <width> x <height>, ... |", at the size the list gives it.
TEST(PictureList, IsTheListOfFilesThatTheManifestDescribes)
{
    QFile manifest(QStringLiteral(FUWAPOMU_ASSETS_DIR "/MANIFEST.md"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text)) << manifest.fileName().toStdString();
    const QRegularExpression row(QStringLiteral("^\\|\\s*`(pictures/[^`]*)`\\s*\\|\\s*(\\d+ x \\d+\\b)?"));
    const auto listed = listedFiles();
    std::set<std::string> described;
    for (const QString& line : QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        const std::string file = m.captured(1).toStdString();
        EXPECT_TRUE(described.insert(file).second) << file << " has two rows";
        if (const auto it = listed.find(file); it != listed.end()) {
            EXPECT_EQ(m.captured(2).toStdString(),
                std::to_string(it->second.width()) + " x " + std::to_string(it->second.height()))
                << "the size in the row of " << file;
        }
    }
    expectTheListedFiles(described, "MANIFEST.md");
}

// ---------------------------------------------------------------------------
// The jingle

std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8
        | static_cast<std::uint8_t>(b[at + 2]) << 16
        | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t le16(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The committed file, and the copy beside the program in the build
// directory, where the demo finds it by its plain name.
class Jingle : public testing::TestWithParam<const char*> { };

TEST_P(Jingle, IsAShortSixteenBitPcmWave)
{
    QFile file(QString::fromLocal8Bit(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam();
    const QByteArray wav = file.readAll();
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(le32(wav, 4), static_cast<std::uint32_t>(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 4), "WAVE");

    qsizetype at = 12;
    std::optional<qsizetype> fmt, data;
    std::uint32_t dataSize = 0;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const std::uint32_t size = le32(wav, at + 4);
        if (id == "fmt ")
            fmt = at + 8;
        if (id == "data") {
            data = at + 8;
            dataSize = size;
        }
        at += 8 + size + (size & 1);
    }
    ASSERT_TRUE(fmt.has_value()) << "no fmt chunk";
    ASSERT_TRUE(data.has_value()) << "no data chunk";
    ASSERT_LE(*data + dataSize, static_cast<std::uint64_t>(wav.size()));

    const std::uint16_t format = le16(wav, *fmt);
    const std::uint16_t channels = le16(wav, *fmt + 2);
    const std::uint32_t rate = le32(wav, *fmt + 4);
    const std::uint32_t byteRate = le32(wav, *fmt + 8);
    const std::uint16_t blockAlign = le16(wav, *fmt + 12);
    const std::uint16_t bits = le16(wav, *fmt + 14);
    EXPECT_EQ(format, 1) << "PCM";
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(rate, 44100u);
    ASSERT_TRUE(channels == 1 || channels == 2) << channels;
    EXPECT_EQ(blockAlign, channels * 2);
    EXPECT_EQ(byteRate, rate * blockAlign);

    const double seconds = static_cast<double>(dataSize) / byteRate;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 5.0);

    // Below full scale, and it starts and ends in silence, so no click.
    const qsizetype samples = dataSize / 2;
    int peak = 0;
    for (qsizetype i = 0; i < samples; ++i)
        peak = std::max(peak, std::abs(static_cast<std::int16_t>(le16(wav, *data + 2 * i))));
    EXPECT_GT(peak, 8000) << "too quiet to hear";
    EXPECT_LT(peak, 32000) << "clips at full scale";
    for (qsizetype i : {qsizetype(0), samples - channels}) {
        const int v = std::abs(static_cast<std::int16_t>(le16(wav, *data + 2 * i)));
        EXPECT_LT(v, 64) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(assets, Jingle,
    testing::Values(FUWAPOMU_ASSETS_DIR "/TODEMO.WAV", FUWAPOMU_JINGLE_IN_BUILD_DIR),
    [](const testing::TestParamInfo<const char*>& info) {
        return std::string(info.index == 0 ? "source" : "build_dir");
    });

} // namespace
