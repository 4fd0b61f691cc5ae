// Real input for tests on the test display: XTest key and button events, pointer warps and
// the close request a window manager sends.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace testsupport {

// X keysyms of the keys the tests press.
enum : unsigned long { kKeySpace = 0x20, kKeyA = 0x61, kKeyLeft = 0xff51, kKeyAltL = 0xffe9, kKeyF4 = 0xffc1, kKeyEscape = 0xff1b };

void PressKey(unsigned long keysym);                // down and up
// The same on a display of the test's own (":N" or ":N.S"), on a connection kept for it.
void PressKeyOn(const std::string& display, unsigned long keysym);
void PressChord(unsigned long held, unsigned long keysym);
void SetLeftButton(bool down);
void SetButton(unsigned button, bool down);  // 1 left, 2 middle, 3 right
void MovePointer(int x, int y);
// Sends WM_DELETE_WINDOW to the window, as a window manager does for its close button.
void RequestClose(SDL_Window* window);
// Blocks until the X server has handled everything sent so far.
void Flush();

}  // namespace testsupport
