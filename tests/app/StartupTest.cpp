// The Qt platform the program asks for before it starts, by the desktop it
// finds: through XWayland first on Wayland, and never against the user's own
// choice. tests/app/wayland_smoke_test.py runs the program on both paths.

#include "app/Startup.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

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

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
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
