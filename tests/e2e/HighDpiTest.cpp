// The real program on a 200 % desktop (QT_SCALE_FACTOR=2 on a 2560 x 1600
// screen): every window twice its size, its layout in the same proportions,
// and the pictures drawn from their double-size renderings pixel for pixel,
// not blown up from the normal ones.
#include "ProgramScreens.h"
#include "XSession.h"

#include <gtest/gtest.h>
#include <optional>

namespace fuwapomu::e2e {
namespace {

// The rows and columns of a picture that nothing else on the window covers.
struct Showing {
    const char* normal;
    const char* doubled;
    QRgb back;
    QRect part; // in the doubled picture
};

// Scaled as a 200 % desktop would scale a picture that has no double-size rendering.
QImage blownUp(const QImage& normal, Qt::TransformationMode mode)
{
    return normal.scaled(normal.size() * 2, Qt::IgnoreAspectRatio, mode);
}

void expectCrisp(const QImage& shot, QPoint topLeft, const Showing& s)
{
    const QImage doubled = assetPicture(QString::fromUtf8(s.doubled));
    const QImage normal = assetPicture(QString::fromUtf8(s.normal));
    EXPECT_EQ(pictureMismatch(shot, topLeft, doubled, s.back, s.part), 0) << s.doubled;
    // The comparison tells the renderings apart: neither blown-up normal picture passes it.
    for (const Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation})
        EXPECT_GT(pictureMismatch(shot, topLeft, blownUp(normal, mode), s.back, s.part), 500) << s.normal;
}

TEST(HighDpi, WindowsDoubleTheirSizeKeepTheirLayoutAndShowTheDoubleSizePictures)
{
    XSession x({QSize(2560, 1600), 2});
    x.startProgram();
    ProgramScreens screens(x);
    screens.passDemo();

    const ManagedWindow selection = screens.awaitSelection();
    const OnScreen sel(selection, 2);
    QImage shot = x.screenshot();
    x.keep(shot, QStringLiteral("selection"));
    EXPECT_EQ(selection.client.size(), QSize(1076, 718));
    EXPECT_EQ(failedProbes(shot, sel, selection::Probes()), QString());
    // The portrait left of the bubble's tail, down to the window's bottom edge
    // (its lowest rows lie below it); the mouth patch is hidden at rest.
    expectCrisp(shot, sel.rect(selection::Portrait()).topLeft(),
        {"SentakuGamen.Image1.png", "SentakuGamen.Image1@2x.png", selection::Back(),
            QRect(0, 0, 360, selection.client.bottom() + 1 - sel.rect(selection::Portrait()).top())});

    x.key(QStringLiteral("Return"));
    const ManagedWindow drillWindow = screens.awaitDrill();
    const OnScreen drill(drillWindow, 2);
    shot = screens.settle(drill, {drill::Mascot(), drill::Speech(), drill::HintArea()});
    x.keep(shot, QStringLiteral("drill"));
    EXPECT_EQ(drillWindow.client.size(), QSize(958, 548));
    EXPECT_EQ(failedProbes(shot, drill, drill::Probes()), QString());
    // Inside the frame's two-pixel border, which doubles too.
    expectCrisp(shot, drill.rect(drill::Mascot()).topLeft() + QPoint(4, 4),
        {"MainGamen.Image2-2.png", "MainGamen.Image2-2@2x.png", drill::Back(), QRect(0, 0, 300, 300)});

    x.requestClose(drillWindow);
    const std::optional<int> status = x.waitForExit();
    ASSERT_TRUE(status.has_value()) << x.programOutput().toStdString();
    EXPECT_EQ(*status, 0);
}

} // namespace
} // namespace fuwapomu::e2e
