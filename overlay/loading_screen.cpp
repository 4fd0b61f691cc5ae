#include <GL/glew.h>

#include "overlay/overlay.h"
#include "platform/platform.h"
#include "textures/textures.h"

void DrawLoadingScreen() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Begin2D();
    // A negative half-height turns the quad over, so the picture's first row is at the top.
    DrawScreenQuad(0, 0, 1, -1, GetTexture("", "Notification/loading.jpg", 159));

    // Each corner picture covers 256 x 128 pixels of the current mode.
    const float sx = 256.0f / float(gRenderer.width);
    const float sy = 128.0f / float(gRenderer.height);
    DrawScreenQuad(-1 + sx, -1 + sy, sx, sy, GetTexture("", "Logo/4loader_ld.tga", 155));
    DrawScreenQuad(-1 + sx, 1 - sy, sx, sy, GetTexture("", "Logo/4loader_lu.tga", 156));
    DrawScreenQuad(1 - sx, -1 + sy, sx, sy, GetTexture("", "Logo/4loader_rd.tga", 154));
    DrawScreenQuad(1 - sx, 1 - sy, sx, sy, GetTexture("", "Logo/4loader_ru.tga", 157));
    End2D();
    SwapFrame(gRenderer);
}
