// The preview: the room's still picture in a child window of the host's window (the small
// screen of the Display Properties), kept until the host closes or destroys it. No GL, sound
// or display change is involved.
#include <windows.h>

#include <vector>

#include "app/app.h"
#include "app/preview_picture.h"

namespace {

constexpr const char* kPreviewClass = "TindervalePreview";

struct Preview {
    PreviewPicture picture;
    std::vector<uint8_t> bgrx;  // the picture as a bottom-up 32-bit DIB
    BITMAPINFO info{};
};
Preview gPreview;

void PrepareDib(Preview& preview) {
    if (!preview.picture.image) return;
    const DecodedImage& image = *preview.picture.image;
    preview.bgrx.resize(size_t(image.width) * image.height * 4);
    for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) {
        const uint8_t* p = image.pixels.get() + i * image.components;  // bottom row first, as a DIB
        preview.bgrx[i * 4 + 0] = p[2];
        preview.bgrx[i * 4 + 1] = p[1];
        preview.bgrx[i * 4 + 2] = p[0];
        preview.bgrx[i * 4 + 3] = 0;
    }
    BITMAPINFOHEADER& h = preview.info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = LONG(image.width);
    h.biHeight = LONG(image.height);
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
}

// The picture at its own size inside a one-pixel sunken edge, on the dialog face.
void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const DialogRect& e = gPreview.picture.edge;
    RECT edge{e.x, e.y, e.x + e.width, e.y + e.height};
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    if (!gPreview.bgrx.empty()) {
        const BITMAPINFOHEADER& h = gPreview.info.bmiHeader;
        SetDIBitsToDevice(dc, e.x + 1, e.y + 1, DWORD(h.biWidth), DWORD(h.biHeight), 0, 0, 0, UINT(h.biHeight),
                          gPreview.bgrx.data(), &gPreview.info, DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK PreviewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole window
        case WM_CLOSE:
        case WM_DESTROY:  // also when the host destroys its window, and ours with it
            os::gRunMode = os::RunMode::Quit;
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND CreatePreviewWindow(HWND parent) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PreviewProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.lpszClassName = kPreviewClass;
    RegisterClassExA(&wc);  // already registered is as good
    const DialogRect& w = gPreview.picture.window;
    return CreateWindowExA(0, kPreviewClass, "", WS_CHILD | WS_CLIPSIBLINGS, w.x, w.y, w.width, w.height, parent,
                           nullptr, instance, nullptr);
}

}  // namespace

void RunPreview() {
    os::LogLine(std::to_string(gParentWindowNumber));
    // Only a positive number that names a window can be the host; nothing else, the desktop
    // included, is put in its place.
    HWND parent = reinterpret_cast<HWND>(uintptr_t(uint32_t(gParentWindowNumber)));
    HWND window = nullptr;
    if (gParentWindowNumber > 0 && IsWindow(parent)) {
        gPreview.picture = LoadPreviewPicture();
        PrepareDib(gPreview);
        window = CreatePreviewWindow(parent);
    }
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    os::LogLine("Creating window...");
    if (!window) {
        os::LogLine("Create Window failed!");
        os::ReportFailure(PreviewFailure(gParentWindowNumber));
        return;
    }
    os::LogLine("Window is create");
    os::LogLine("OpenGL initialized");

    while (os::gRunMode == os::RunMode::Preview) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (!IsWindow(parent)) {
            break;  // a host in another process may go without our window being told
        }
        Sleep(1);
    }
    os::gRunMode = os::RunMode::Quit;
    if (IsWindow(window)) DestroyWindow(window);
    os::EndProcess(0);
}
