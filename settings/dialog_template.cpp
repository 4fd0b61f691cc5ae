// Where the settings dialog's controls sit: the template in dialog units and its
// conversion to pixels for the dialog font.
#include "settings/dialog_size.h"
#include "settings/settings.h"

namespace {

using K = ControlKind;

constexpr DialogControl kTemplate[] = {
#define TV_DIALOG_CONTROL(name, id, kind, x, y, width, height, caption, bottomRow, windowsStyle) \
    {name, K::kind, {x, y, width, height}, caption, bottomRow != 0},
#include "settings/dialog_controls.def"
#undef TV_DIALOG_CONTROL
};

constexpr int32_t kTemplateWidth = TV_DIALOG_WIDTH, kTemplateHeight = TV_DIALOG_HEIGHT;

// The pixel amounts of the bottom-row rule are those of the classic dialog font, whose
// characters are 13 pixels high.
constexpr int32_t kClassicHeight = 13;
constexpr int32_t kBottomRowTop = 295, kBottomRowTaller = 2, kWindowShorter = 45;

// a * b / c rounded to the nearest, halves away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    int64_t p = int64_t(a) * b;
    int64_t half = c / 2;
    return int32_t(p >= 0 ? (p + half) / c : (p - half) / c);
}

int32_t ClassicPixels(int32_t pixels, DialogBaseUnits units) { return MulDiv(pixels, units.cy, kClassicHeight); }

}  // namespace

std::span<const DialogControl> ConfigDialogTemplate() { return kTemplate; }

DialogRect PlaceDialogControl(const DialogControl& control, DialogBaseUnits units) {
    const DialogRect& r = control.rect;
    DialogRect out{MulDiv(r.x, units.cx, 4), MulDiv(r.y, units.cy, 8), MulDiv(r.width, units.cx, 4),
                   MulDiv(r.height, units.cy, 8)};
    if (control.bottomRow) {
        out.y = ClassicPixels(kBottomRowTop, units);
        out.height += ClassicPixels(kBottomRowTaller, units);
    }
    return out;
}

DialogRect ConfigDialogClientRect(DialogBaseUnits units) {
    return {0, 0, MulDiv(kTemplateWidth, units.cx, 4),
            MulDiv(kTemplateHeight, units.cy, 8) - ClassicPixels(kWindowShorter, units)};
}

int32_t NextTabStop(int32_t current, bool backwards, const std::function<bool(const DialogControl&)>& canFocus) {
    const std::span<const DialogControl> controls = ConfigDialogTemplate();
    const int32_t count = int32_t(controls.size());
    int32_t at = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (controls[size_t(i)].id == current) at = i;
    }
    const int32_t step = backwards ? count - 1 : 1;
    if (at < 0) at = backwards ? 0 : count - 1;  // the first step lands on the first (last) one
    for (int32_t n = 1; n <= count; ++n) {
        const DialogControl& candidate = controls[size_t((at + step * n) % count)];
        if (candidate.id != current && canFocus(candidate)) return candidate.id;
    }
    return current;
}
