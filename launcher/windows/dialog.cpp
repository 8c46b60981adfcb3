// dialog.cpp: the dialog manager does the window (template, font, Tab order, Enter and Escape); this
// file only moves the three fields between the controls and the actions, as data exchange would.
#include "launcher/windows/dialog.hpp"

#include <commdlg.h>

#include <array>
#include <cstdio>
#include <functional>
#include <utility>

#include "launcher/windows/resource.h"
#include "launcher/windows/utf16.hpp"

namespace vorpane::launcher::windows {
namespace {

// Sent to the window once it shows: the welcome box and the tests' geometry wait for it.
constexpr UINT kShown = WM_APP + 1;

std::string control_text(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return utf8(text);
}

Fields read_fields(HWND dialog) {
    return Fields{control_text(dialog, IDC_CONFIG), control_text(dialog, IDC_SCRIPT), control_text(dialog, IDC_MODE)};
}

// A mode text that is one of the entries selects it; any other text is shown as typed.
void show_mode(HWND dialog, const std::string& mode) {
    const std::wstring text = wide(mode);
    const LRESULT index = SendDlgItemMessageW(dialog, IDC_MODE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text.c_str()));
    if (index != CB_ERR) {
        SendDlgItemMessageW(dialog, IDC_MODE, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    } else {
        SetDlgItemTextW(dialog, IDC_MODE, text.c_str());
    }
}

void show_fields(HWND dialog, const Fields& fields) {
    SetDlgItemTextW(dialog, IDC_CONFIG, wide(fields.config).c_str());
    SetDlgItemTextW(dialog, IDC_SCRIPT, wide(fields.script).c_str());
    show_mode(dialog, fields.mode);
}

// The open-file dialog on `pattern` in bin\; the chosen file's name goes into `field` alone.
void browse(HWND dialog, const Actions& actions, int field, std::string_view pattern) {
    std::array<wchar_t, 32768> file{};  // the longest path Windows takes
    const std::wstring initial = wide(pattern);
    initial.copy(file.data(), file.size() - 1);
    const std::wstring folder = wide(actions.bin());
    OPENFILENAMEW choice{};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = dialog;
    choice.lpstrFile = file.data();
    choice.nMaxFile = static_cast<DWORD>(file.size());
    choice.lpstrInitialDir = folder.c_str();
    // The current folder is the actions' to set: the dialog leaves it as it was.
    choice.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&choice)) {
        return;  // cancelled
    }
    if (auto name = chosen_name(utf8(file.data()), actions.system())) {
        SetDlgItemTextW(dialog, field, wide(*name).c_str());
    }
}

// For the tests: the client area's origin on the screen and size, what the system makes of the
// dialog units (4 horizontal, 8 vertical: the base units; 320 x 200: the template's size), and the
// font the dialog manager made from the template with the screen's pixels per inch.
void write_geometry(HWND dialog, const std::wstring& path) {
    RECT base{0, 0, 4, 8};
    RECT size{0, 0, 320, 200};
    MapDialogRect(dialog, &base);
    MapDialogRect(dialog, &size);
    RECT client{};
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    RECT window{};
    GetWindowRect(dialog, &window);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
    HDC screen = GetDC(dialog);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(dialog, screen);
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file,
                 "base_units %ld %ld\ntemplate_size %ld %ld\nclient_size %ld %ld\nclient_origin %ld %ld\n"
                 "window %ld %ld %ld %ld\nfont_height %ld\ndpi %d\nfont %s\n",
                 base.right, base.bottom, size.right, size.bottom, client.right, client.bottom, origin.x, origin.y,
                 window.left, window.top, window.right - window.left, window.bottom - window.top, font.lfHeight, dpi,
                 utf8(font.lfFaceName).c_str());
    std::fclose(file);
}

void init(HWND dialog, DialogContext& context) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
    context.prompter.set_owner(dialog);
    context.opener.set_owner(dialog);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (auto [which, size] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int pixels = GetSystemMetrics(size);
        auto icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(IDI_VORPANE), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
        SendMessageW(dialog, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(icon));
    }
    for (const auto& mode : texts::kTestModes) {
        SendDlgItemMessageW(dialog, IDC_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(mode.text).c_str()));
    }
    show_fields(dialog, Fields{});
    PostMessageW(dialog, kShown, 0, 0);
}

void shown(HWND dialog, DialogContext& context) {
    if (!context.geometry_file.empty()) {
        // Painted before the geometry says the window is there: the test's screenshot follows it.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        write_geometry(dialog, context.geometry_file);
        // A test clicks next: no welcome box may stand in its way, so the draw is one that shows none.
        context.actions.opened(1);
        return;
    }
    context.actions.opened(context.draw);
}

// What a button does; false for an id that is no button of the launcher.
bool clicked(HWND dialog, Actions& actions, int id) {
    const System& system = actions.system();
    const auto edit = [&](void (Actions::*action)(Fields&)) {
        Fields fields = read_fields(dialog);
        (actions.*action)(fields);
        show_fields(dialog, fields);
    };
    switch (id) {
        case IDC_TEST1: actions.preset(Preset::kTest1); return true;
        case IDC_TEST2: actions.preset(Preset::kTest2); return true;
        case IDC_TEST3: actions.preset(Preset::kTest3); return true;
        case IDC_BATCH: actions.preset(Preset::kBatch); return true;
        case IDC_VIEW_RESULTS: actions.view_results(); return true;
        case IDC_VIEW_LOG: actions.view_log(); return true;
        case IDC_DEFAULTS: actions.confirmed(system.restore_defaults); return true;
        case IDC_DOCUMENTATION: actions.documentation(); return true;
        case IDC_ONLINE_HELP: actions.online_help(); return true;
        case IDC_ABOUT: actions.about(); return true;
        case IDC_DIGESTS: actions.digest_check(); return true;
        case IDC_BROWSE_CONFIG: browse(dialog, actions, IDC_CONFIG, texts::kConfigPattern); return true;
        case IDC_EDIT_CONFIG: edit(&Actions::edit_config); return true;
        case IDC_START_TEST: actions.start_test(read_fields(dialog)); return true;
        case IDC_BROWSE_SCRIPT: browse(dialog, actions, IDC_SCRIPT, system.script_pattern); return true;
        case IDC_EDIT_SCRIPT: edit(&Actions::edit_script); return true;
        case IDC_START_SCRIPT: actions.start_script(read_fields(dialog)); return true;
        case IDC_CLEAR_BREAK_POINTS: actions.confirmed(system.clear_break_points); return true;
        case IDC_CLEAR_LOG: actions.confirmed(system.clear_log); return true;
        case IDC_CLEAR_RESULTS: actions.confirmed(system.clear_results); return true;
        default: return false;
    }
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM w_param, LPARAM l_param) {
    auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            init(dialog, *reinterpret_cast<DialogContext*>(l_param));
            return TRUE;  // the dialog manager gives the first control the focus
        case kShown: shown(dialog, *context); return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(w_param);
            // Enter outside a push button, Escape and the close box: the default OK and Cancel.
            if (id == IDOK || id == IDCANCEL) {
                EndDialog(dialog, id);
                return TRUE;
            }
            return HIWORD(w_param) == BN_CLICKED && context != nullptr && clicked(dialog, context->actions, id);
        }
        default: return FALSE;
    }
}

}  // namespace

INT_PTR run_dialog(HINSTANCE instance, DialogContext& context) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_VORPANE), nullptr, dialog_procedure,
                           reinterpret_cast<LPARAM>(&context));
}

}  // namespace vorpane::launcher::windows
