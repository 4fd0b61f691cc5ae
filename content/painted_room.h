// A painted picture of the decorated room, 640 × 480: the stand-in for a render of the
// room on the loading screen and in the two dialog pictures.
#pragma once

#include "content/paint.h"

namespace content {

Canvas PaintRoom();
// The room as the pictures show it: the room generator's 640 × 480 render when it has one
// of that size, else the painting above.
Canvas RoomPicture(const Image& render);

// Small pictures: a fir tree with its star (the icon), and the name in script (the logo).
void PaintTree(Canvas& canvas, float cx, float top, float bottom, float halfWidth, uint32_t seed);
void PaintName(Canvas& canvas, float cx, float cy, float maxWidth, float maxHeight);

}  // namespace content
