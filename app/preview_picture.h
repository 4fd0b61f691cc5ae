// What the preview shows on every system: its window's size, the picture's place with its
// one-pixel sunken edge, and bitmap 144 itself. The system's backend only draws it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "textures/textures.h"

struct PreviewPicture {
    DialogRect window;                  // pixels, at (0, 0) in the host's window
    DialogRect edge;                    // the picture control, its edge included
    std::optional<DecodedImage> image;  // bitmap 144, bottom row first; none when unusable
};

// The preview's template converted with the classic dialog font's base units (the preview
// has no font of its own to measure); the edge fits the picture's own size.
PreviewPicture LoadPreviewPicture();

// The failure the preview reports for a host window number that names no window.
std::string PreviewFailure(int32_t parentWindowNumber);
