// A real OpenGL context for tests: a hidden window on the test display (Mesa's software
// renderer under Xvfb), with GLEW started. One per test program is enough.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// Creates the context on first use; false when no display or GL is available.
bool EnsureGlContext(int width = 256, int height = 256);
// Reads the RGBA pixels of the back buffer, rows bottom first.
std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);

}  // namespace testsupport
