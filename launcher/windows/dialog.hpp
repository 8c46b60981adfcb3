// dialog.hpp: the launcher window on Win32: the template IDD_VORPANE run by DialogBoxParamW, its
// fields moved between the controls and the core's actions, one handler per button.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/actions.hpp"
#include "launcher/windows/win_platform.hpp"

namespace vorpane::launcher::windows {

struct DialogContext {
    Actions& actions;
    WinPrompter& prompter;
    WinOpener& opener;
    unsigned draw;  // the opening's random draw (a welcome box on one start in ten)
    // Tests only: where the window writes its geometry once shown, in pixels; empty for users.
    std::wstring geometry_file;
};

// Runs the window modally until it is closed.
INT_PTR run_dialog(HINSTANCE instance, DialogContext& context);

}  // namespace vorpane::launcher::windows
