// Reading the program's pictures: every one is a PNG, read by Qt's own PNG
// reader; loading them must not pull in Qt's image plugins (a few hundred
// kilobytes of GIF, ICO, JPEG and SVG code the program has no use for).
#include "toolkit/Resources.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace fuwapomu {
namespace {

QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            found << QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
    found.removeDuplicates();
    return found;
}

TEST(Resources, EveryPictureAtBothRatiosLoadsWithoutImagePlugins)
{
    int pictures = 0;
    for (QDirIterator it(QStringLiteral(":/pictures")); it.hasNext();) {
        QString asset = it.nextFileInfo().completeBaseName();
        if (asset.endsWith(QLatin1String("@2x")))
            continue;
        for (qreal ratio : {1.0, 2.0}) {
            const Picture p = LoadPicture(asset, ratio);
            EXPECT_FALSE(p.isNull()) << asset.toStdString();
            EXPECT_EQ(p.pixmap.devicePixelRatio(), ratio) << asset.toStdString();
        }
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_FALSE(LoadIcon(QStringLiteral("ProgramIcon")).isNull());
    EXPECT_EQ(loadedImagePlugins().join(QLatin1Char(' ')).toStdString(), "");
}

} // namespace
} // namespace fuwapomu
