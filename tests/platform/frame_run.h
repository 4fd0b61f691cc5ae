#pragma once
// The saver loop's frames as the policies that watch them see them: `update` gets each frame of
// `seconds` from `now` on, `frame` counter units long and at least a refresh period apart.
#include <algorithm>
#include <cstdint>

template <class Update>
void RunFrames(int64_t& now, double seconds, int64_t frame, int64_t refreshPeriod, int64_t frequency, Update update) {
    for (const int64_t end = now + int64_t(seconds * double(frequency)); now < end; now += std::max(frame, refreshPeriod))
        update(frame, now);
}
