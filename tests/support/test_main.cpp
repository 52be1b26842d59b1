// Every test binary runs with a QApplication on the offscreen platform and
// the program's font mapping, so window tests and core tests share one entry point.
#include "app/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A test that ends the program runs in a fresh process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // That process ends without removing its temporary folders: every process
    // of one run makes them in one scratch folder, removed when the run ends.
    std::optional<QTemporaryDir> scratch;
    if (qEnvironmentVariableIsEmpty("FUWAPOMU_TEST_SCRATCH")) {
        scratch.emplace(QDir::tempPath() + QStringLiteral("/fuwapomu-test-XXXXXX"));
        if (scratch->isValid()) {
            qputenv("TMPDIR", QFile::encodeName(scratch->path()));
            qputenv("FUWAPOMU_TEST_SCRATCH", QFile::encodeName(scratch->path()));
        }
    }
    // Qt wants a private runtime folder, and makes /tmp/runtime-<user> where
    // none is named: the run's own goes with the scratch folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && scratch && scratch->isValid()) {
        const QString runtime = scratch->path() + QStringLiteral("/runtime");
        if (QDir().mkpath(runtime)
            && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fuwapomu::installFonts();
    return RUN_ALL_TESTS();
}
