// The ALSA library's own error lines dropped from QuietAlsa to RestoreAlsa (nothing where
// there is no ALSA library).
#pragma once

namespace audiolib {

void QuietAlsa();
void RestoreAlsa();

}  // namespace audiolib
