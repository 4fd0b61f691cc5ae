// Where the settings dialog's controls sit: the template in dialog units and its
// conversion to pixels for the dialog font.
#include "settings/settings.h"

namespace {

using K = ControlKind;

// Captions here are only what shows when the strings file cannot be read.
constexpr DialogControl kTemplate[] = {
    {kCtlVideoModeGroup, K::GroupBox, {6, 7, 194, 40}, "Video Mode"},
    {kCtlVideoModeList, K::DropDownList, {15, 17, 119, 84}, ""},
    {kCtlUseDesktop, K::CheckBox, {15, 32, 173, 12}, "Use Desktop Settings"},
    {kCtlSoundGroup, K::GroupBox, {6, 48, 194, 46}, "Sound Control"},
    {kCtlVolumeLabel, K::Label, {15, 62, 62, 10}, "Volume"},
    {kCtlVolume, K::TrackBar, {83, 60, 104, 12}, ""},
    {kCtlEnableMusic, K::CheckBox, {15, 76, 165, 12}, "Enable Music"},
    {kCtlGraphicsGroup, K::GroupBox, {6, 95, 194, 48}, "Graphics"},
    {kCtlGammaLabel, K::Label, {15, 115, 62, 10}, "Gamma Control:"},
    {kCtlGamma, K::TrackBar, {83, 113, 104, 12}, ""},
    {kCtlMiscGroup, K::GroupBox, {202, 95, 149, 48}, "Misc Options"},
    {kCtlShowFps, K::CheckBox, {207, 106, 63, 10}, "Show FPS"},
    {kCtlExitOnMouseMove, K::CheckBox, {207, 122, 82, 10}, "Exit on Mouse Move"},
    {kCtlShowTime, K::CheckBox, {281, 106, 65, 10}, "Show Time"},
    {kCtlClock12h, K::RadioButton, {295, 117, 49, 10}, "12h format"},
    {kCtlClock24h, K::RadioButton, {295, 129, 50, 10}, "24h format"},
    {kCtlProductsGroup, K::GroupBox, {6, 144, 345, 31}, "Products"},
    {kCtlVisitLabel, K::Label, {15, 157, 198, 8}, "Visit our official web-site for more great 3D screensavers"},
    {kCtlVisit, K::PushButton, {217, 154, 61, 14}, "Visit..."},
    {kCtlRestoreDefaults, K::PushButton, {13, 0, 86, 14}, "Restore Defaults", true},
    {kCtlOk, K::PushButton, {217, 0, 61, 14}, "OK", true},
    {kCtlCancel, K::PushButton, {282, 0, 61, 14}, "Cancel", true},
    {kCtlPicture, K::Picture, {204, 8, 139, 92}, ""},
};

constexpr int32_t kTemplateWidth = 358, kTemplateHeight = 238;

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
