// The Qt platform the program asks for before it starts, by the desktop it
// finds: through XWayland first on Wayland, and never against the user's own
// choice. tests/app/wayland_smoke_test.py runs the program on both paths.

#include "app/Startup.h"
#include "support/Environment.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

using fuwapomu::test::EnvironmentVariable;

namespace {

struct Case {
    const char* what;
    std::optional<QByteArray> qpaPlatform, waylandDisplay, display;
    const char* asked;
};

const Case Cases[] = {
    {"X11 desktop: Qt's own choice", std::nullopt, std::nullopt, ":0", ""},
    {"Wayland desktop with XWayland", std::nullopt, "wayland-0", ":0", "xcb;wayland"},
    {"Wayland desktop without XWayland: Qt tries X, then Wayland", std::nullopt, "wayland-0", std::nullopt,
        "xcb;wayland"},
    {"the user asked for Wayland", "wayland", "wayland-0", ":0", ""},
    {"the user asked for X", "xcb", "wayland-0", ":0", ""},
};

TEST(PlatformChoice, ByDesktopAndTheUsersOwnChoice)
{
    for (const Case& c : Cases) {
        EnvironmentVariable platform("QT_QPA_PLATFORM", c.qpaPlatform);
        EnvironmentVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
        EnvironmentVariable x11("DISPLAY", c.display);
        EXPECT_STREQ(fuwapomu::platformChoice(), c.asked) << c.what;
    }
}

} // namespace
