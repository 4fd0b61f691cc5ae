/*
 * Reads a rectangle of the current context's back buffer as four bytes a pixel, so EnsureGlContext
 * must have succeeded first.
 */
#include <GL/glew.h>

#include "tests/support/gl_context.h"

namespace testsupport {

std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace testsupport
