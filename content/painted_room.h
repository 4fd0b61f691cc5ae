// A painted picture of the decorated room, 640 × 480: the stand-in for a render of the
// room on the loading screen and in the two dialog pictures.
#pragma once

#include "content/paint.h"

namespace content {

Canvas PaintRoom();
// A 640 × 480 render of the room that PaintRoom returns from then on (the room generator
// sets it before the loading and dialog pictures are made).
void SetRoomPicture(const Image& render);

// Small pictures: a fir tree with its star (the icon), and the name in script (the logo).
void PaintTree(Canvas& canvas, float cx, float top, float bottom, float halfWidth, uint32_t seed);
void PaintName(Canvas& canvas, float cx, float cy, float maxWidth, float maxHeight);

}  // namespace content
