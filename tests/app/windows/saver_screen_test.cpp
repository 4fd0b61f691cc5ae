// What the real Tindervale.scr /s puts on the screen under wine: once the load sequence is
// over, the screen shows the room from the start of one of the camera paths the saver may
// begin with, as the content generator's previews show it. The run is in real time, so the
// camera has moved on a little by then and the clock, the train and the particles are where
// they happen to be: screen and previews are compared as grids of mean colours (see
// picture_grid.h), which forgives that and still tells the room from a black, blank,
// loading-only or garbled screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/picture_grid.h"
#include "tests/support/windows/saver_process.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using savertest::Saver;
using savertest::Settled;

// Cells of 32 pixels on a 1024x768 screen, 20 on the 640x480 previews.
constexpr int kColumns = 32, kRows = 24;
// Measured on this grid: the saver's screen once its fade-in is over lies 3 to 10 steps from
// its path's preview, the frame tool's frames of every path in its first 3 s up to 10 (up to
// 23 for a path's very first frame, before the models show); another path's start is 39 and
// more away, the loading picture 33 and more (34 as the screen shows it), a black screen 52
// and more.
constexpr double kBound = 20;
// The last path ends every cycle and is never the first; its start is also the view the
// loading picture shows, so it could not tell the two apart.
constexpr int kFirstPaths = 4;

std::optional<PictureGrid> PreviewGrid(const std::string& name) {
    const std::string path = std::string("Z:") + TV_ASSETS_DIR + "/preview/" + name;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!pixels) return std::nullopt;
    PictureGrid grid = AveragePictureGrid(pixels, width, height, size_t(width) * 3, 3, kColumns, kRows);
    stbi_image_free(pixels);
    return grid;
}

// The screen's pixels inside `area`, read back through the screen's device context (under
// wine, the X root window with every window on it).
std::optional<PictureGrid> ScreenGrid(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return std::nullopt;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::optional<PictureGrid> grid;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY)) {
            GdiFlush();
            grid = AveragePictureGrid(static_cast<const uint8_t*>(bits), width, height, size_t(width) * 4, 4,
                                      kColumns, kRows);
            // The bitmap's bytes are blue, green, red.
            for (size_t cell = 0; cell < grid->rgb.size(); cell += 3) std::swap(grid->rgb[cell], grid->rgb[cell + 2]);
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return grid;
}

struct Match {
    int path = -1;
    double difference = 1e9;
};

Match BestMatch(const PictureGrid& screen, const std::vector<PictureGrid>& previews) {
    Match best;
    for (size_t k = 0; k < previews.size(); ++k) {
        const double d = PictureGridDifference(screen, previews[k]);
        if (d >= 0 && d < best.difference) best = {int(k), d};
    }
    return best;
}

}  // namespace

TEST(SaverScreen, ShowsTheRoomFromTheStartOfAPathOnceLoaded) {
    std::vector<PictureGrid> previews;
    for (int k = 0; k < kFirstPaths; ++k) {
        std::optional<PictureGrid> grid = PreviewGrid("camera" + std::to_string(k) + ".png");
        ASSERT_TRUE(grid) << "no preview of path " << k;
        previews.push_back(*grid);
    }
    // The bound must keep apart what the screen might wrongly show: another path's start,
    // the loading picture, nothing at all.
    const std::optional<PictureGrid> loading = PreviewGrid("loading.png");
    ASSERT_TRUE(loading);
    const uint8_t black[3] = {0, 0, 0};
    const PictureGrid blank = AveragePictureGrid(black, 1, 1, 3, 3, kColumns, kRows);
    for (int k = 0; k < kFirstPaths; ++k) {
        for (int j = 0; j < kFirstPaths; ++j) {
            if (j == k) continue;
            EXPECT_GT(PictureGridDifference(previews[size_t(j)], previews[size_t(k)]), kBound) << j << " " << k;
        }
        EXPECT_GT(PictureGridDifference(*loading, previews[size_t(k)]), kBound) << "the loading picture, " << k;
        EXPECT_GT(PictureGridDifference(blank, previews[size_t(k)]), kBound) << "black, " << k;
    }

    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\Tindervale");  // the shipped defaults
    Saver saver;
    ASSERT_TRUE(saver.Start("/s"));
    HWND window = saver.Window();
    ASSERT_TRUE(window) << "no saver window";
    ASSERT_TRUE(Settled(window)) << "the load sequence did not end";
    RECT area{};
    ASSERT_TRUE(GetWindowRect(window, &area));

    // The screen is looked at once per turn of the saver's loop, through the fade-in, until
    // it matches and comes no closer (the fade is over); a screen that never matches fails
    // at the bound of time.
    const ULONGLONG start = GetTickCount64();
    Match best;
    int looks = 0;
    do {
        const std::optional<PictureGrid> screen = ScreenGrid(area);
        ASSERT_TRUE(screen) << "the screen could not be read";
        ++looks;
        const Match now = BestMatch(*screen, previews);
        const bool closer = now.difference < best.difference;
        if (closer) best = now;
        if (best.difference <= kBound && !closer) break;
    } while (GetTickCount64() - start < 20'000 && Settled(window));
    std::printf("path %d: %.1f steps from its preview after %d looks in %llu ms\n", best.path, best.difference,
                looks, GetTickCount64() - start);
    EXPECT_LE(best.difference, kBound) << "the screen never showed the room from a path's start";

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(saver.Wait(), 1u);
}
