// no_display_test.cpp: the real launcher started where no display is named (a console, ssh without
// forwarding) says in one line that it needs one and ends with status 1, instead of Qt's abort.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

using LauncherWithoutDisplay = WorkFolder;

TEST_F(LauncherWithoutDisplay, SaysItNeedsADisplayAndEndsWithStatus1) {
    // The launcher inherits this test's environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        unsetenv(name);
    }
    const auto run = run_program(dir, {VORPANE_LAUNCHER}, std::chrono::seconds(30));
    EXPECT_FALSE(run.killed) << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(
        run.output,
        "Vorpane 需要图形显示（DISPLAY、WAYLAND_DISPLAY 和 QT_QPA_PLATFORM 都没有设置）。 "
        "Vorpane needs a graphical display (none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set).\n");
}

}  // namespace
}  // namespace vorpane::e2e
