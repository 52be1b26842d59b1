// Every test binary runs with a QApplication on the offscreen platform and
// the program's font mapping, so window tests and core tests share one entry point.
#include "app/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A test that ends the program runs in a fresh process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fuwapomu::installFonts();
    return RUN_ALL_TESTS();
}
