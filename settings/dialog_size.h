// The settings dialog template's size in dialog units and its ids, for the C++ code and the
// Windows resource compiler alike (plain macros: the resource compiler has no C++).
#pragma once

#define TV_DIALOG_TEMPLATE_ID 101
#define TV_DIALOG_WIDTH 358
#define TV_DIALOG_HEIGHT 238
#define TV_DIALOG_PICTURE_BITMAP 143
