/*
 * Loads the overlay's lettering into gOverlayTextures and maps characters to its symbol textures.
 * LoadOverlayTextures has to run before the overlay is drawn, because the drawing code reads the
 * texture numbers straight from that struct.
 */
#include <string>

#include "overlay/overlay.h"
#include "textures/textures.h"

OverlayTextures gOverlayTextures;

namespace {

uint32_t Load(const char* file) { return GetTexture("", std::string("Textures/") + file, -1); }

}  // namespace

void LoadOverlayTextures() {
    // The order must match kSymbolCharacters, since SymbolIndex uses a character's position there
    // as the index here: 'a' is 10, ':' is 13 and the space is 15. A new symbol needs a change in
    // both lists and in kSymbolCount.
    static const char* const kSymbolFiles[kSymbolCount] = {
        "tex_sym_0.tga", "tex_sym_1.tga", "tex_sym_2.tga", "tex_sym_3.tga", "tex_sym_4.tga",
        "tex_sym_5.tga", "tex_sym_6.tga", "tex_sym_7.tga", "tex_sym_8.tga", "tex_sym_9.tga",
        "tex_sym_a.tga", "tex_sym_m.tga", "tex_sym_p.tga", "tex_sym_colon.tga",
        "tex_sym_point.tga", "tex_sym_space.tga"};
    OverlayTextures& t = gOverlayTextures;
    t.countdownLabel = Load("tex_countdown.tga");
    t.countdownLabel2 = Load("tex_countdown2.tga");
    t.newYearGreeting = Load("tex_hny.tga");
    t.christmasGreeting = Load("tex_vorn.tga");
    t.remaining = Load("tex_remaining.tga");
    t.days = Load("tex_days.tga");
    t.hours = Load("tex_hours.tga");
    t.mins = Load("tex_mins.tga");
    t.secs = Load("tex_secs.tga");
    t.day = Load("tex_day.tga");
    t.hour = Load("tex_hour.tga");
    t.min = Load("tex_min.tga");
    t.sec = Load("tex_sec.tga");
    for (int i = 0; i < kSymbolCount; ++i) t.symbols[i] = Load(kSymbolFiles[i]);
}

int SymbolIndex(char c) {
    size_t i = kSymbolCharacters.find(c);
    // An unknown character such as 'x' yields 0 and so draws as the digit 0; the index is always
    // valid for symbols.
    return i == std::string_view::npos ? 0 : int(i);
}
