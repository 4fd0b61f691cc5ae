// The settings dialog as a Win32 dialog: template 101 of the resource script, the track bars
// of the common controls, the bottom-row rule applied once it exists, and one pass of the
// message loop through the dialog manager (Escape, Enter and Tab as every dialog has them).
#include <windows.h>
#include <commctrl.h>

#include "os/os.h"
#include "settings/dialog_size.h"
#include "settings/settings.h"

namespace {

HWND Window(const ConfigDialog& dialog) { return static_cast<HWND>(dialog.window); }
HWND Control(const ConfigDialog& dialog, int32_t id) { return static_cast<HWND>(dialog.controls.at(id)); }

// The dialog manager's Enter and Escape arrive as the default button's id (OK's, the
// template's default push button) and as IDCANCEL.
int32_t CommandId(WPARAM wParam) {
    const int32_t id = LOWORD(wParam);
    if (id == IDCANCEL) return kCtlCancel;
    if (id == IDOK) return kCtlOk;
    return id;
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return TRUE;  // the focus goes to the first Tab stop
    }
    auto* dialog = reinterpret_cast<ConfigDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;
    switch (message) {
        case WM_CLOSE:  // the title bar's button: nothing is saved
            os::gRunMode = os::RunMode::Quit;
            return TRUE;
        case WM_COMMAND:
            DialogCommand(*dialog, CommandId(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

// The bottom row of buttons sits just below the Products group and the window is shorter
// than its template: pixel amounts of the classic font, scaled to this one.
void ApplyBottomRowRule(ConfigDialog& dialog) {
    for (const DialogControl& control : ConfigDialogTemplate()) {
        if (!control.bottomRow) continue;
        const DialogRect place = PlaceDialogControl(control, dialog.units);
        SetWindowPos(Control(dialog, control.id), nullptr, place.x, place.y, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const DialogRect client = ConfigDialogClientRect(dialog.units);
    HWND window = Window(dialog);
    RECT frame{0, 0, client.width, client.height};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred again: the template centred the taller window.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool OpenConfigurationDialog(ConfigDialog& dialog) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    dialog = ConfigDialog{};
    // Owned by the desktop, whatever window number the command line named.
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(TV_DIALOG_TEMPLATE_ID),
                                     GetDesktopWindow(), DialogProcedure, reinterpret_cast<LPARAM>(&dialog));
    if (!window) return false;
    dialog.window = window;
    for (const DialogControl& control : ConfigDialogTemplate()) {
        dialog.controls[control.id] = GetDlgItem(window, control.id);
    }
    RECT units{0, 0, 4, 8};
    MapDialogRect(window, &units);
    dialog.units = {units.right, units.bottom};
    for (int32_t id : {kCtlVolume, kCtlGamma}) SendMessageA(Control(dialog, id), TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    ApplyBottomRowRule(dialog);
    FillConfigurationDialog(dialog);
    return true;
}

void ShowConfigurationDialog(ConfigDialog& dialog) { ShowWindow(Window(dialog), SW_SHOW); }

void CloseConfigurationDialog(ConfigDialog& dialog) {
    if (dialog.window) DestroyWindow(Window(dialog));
    dialog = ConfigDialog{};
}

bool PumpDialogMessage(ConfigDialog& dialog) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (!IsDialogMessageA(Window(dialog), &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

// ---------------------------------------------------------------------------- controls
bool IsDialogChecked(const ConfigDialog& dialog, int32_t id) {
    return SendMessageA(Control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetDialogChecked(ConfigDialog& dialog, int32_t id, bool checked) {
    SendMessageA(Control(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void EnableDialogControl(ConfigDialog& dialog, int32_t id, bool enabled) { EnableWindow(Control(dialog, id), enabled); }

int32_t TrackBarPosition(const ConfigDialog& dialog, int32_t id) {
    return int32_t(SendMessageA(Control(dialog, id), TBM_GETPOS, 0, 0));
}

void SetTrackBarPosition(ConfigDialog& dialog, int32_t id, int32_t position) {
    SendMessageA(Control(dialog, id), TBM_SETPOS, TRUE, position);
}

int32_t SelectedListEntry(const ConfigDialog& dialog) {
    const LRESULT entry = SendMessageA(Control(dialog, kCtlVideoModeList), CB_GETCURSEL, 0, 0);
    return entry == CB_ERR ? -1 : int32_t(entry);
}

void SelectListEntry(ConfigDialog& dialog, int32_t entry) {
    SendMessageA(Control(dialog, kCtlVideoModeList), CB_SETCURSEL, WPARAM(entry), 0);
}

int32_t ListEntryCount(const ConfigDialog& dialog) {
    return int32_t(SendMessageA(Control(dialog, kCtlVideoModeList), CB_GETCOUNT, 0, 0));
}

void RemoveListEntry(ConfigDialog& dialog, int32_t entry) {
    SendMessageA(Control(dialog, kCtlVideoModeList), CB_DELETESTRING, WPARAM(entry), 0);
}

void AddListEntry(ConfigDialog& dialog, const std::string& text) {
    SendMessageA(Control(dialog, kCtlVideoModeList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The strings file's 8-bit text goes to the controls as it is, in the system's code page.
void SetDialogCaption(ConfigDialog& dialog, int32_t id, const std::string& text) {
    if (id == kDialogTitle) {
        SetWindowTextA(Window(dialog), text.c_str());
        return;
    }
    auto found = dialog.controls.find(id);
    if (found != dialog.controls.end()) SetWindowTextA(static_cast<HWND>(found->second), text.c_str());
}
