// The parts of the sound tests' helpers that need nothing of the system.
#include "tests/sound/sound_fixture.h"

#include <algorithm>
#include <thread>

namespace soundtest {

// Compares captured PCM with a reference, value by value and without tolerance. A test scales the
// decoded reference to the volume it set, lets WaitFor hold until enough output exists, and has
// FindPeriods count the whole copies.
std::vector<int16_t> Scaled(const std::vector<int16_t>& pcm, int volume) {
    std::vector<int16_t> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) out[i] = int16_t(int32_t(pcm[i]) * volume / 100);
    return out;
}

std::vector<int16_t> WithoutLeadingSilence(const std::vector<int16_t>& pcm, int channels) {
    size_t start = 0;
    while (start < pcm.size() && pcm[start] == 0) ++start;
    // Goes back to the start of a frame: with 2 channels, a first sound at index 5 gives 4, so the
    // channels keep their places.
    start -= start % size_t(channels);
    return {pcm.begin() + long(start), pcm.end()};
}

Periods FindPeriods(const std::vector<int16_t>& written, const std::vector<int16_t>& period) {
    auto firstSound = [](const std::vector<int16_t>& pcm) {
        return size_t(std::find_if(pcm.begin(), pcm.end(), [](int16_t v) { return v != 0; }) - pcm.begin());
    };
    Periods found;
    const size_t lead = firstSound(period);
    const size_t first = firstSound(written);
    if (lead == period.size() || first == written.size() || first < lead) return found;
    // Zeros at the head of the period look like device silence, so the start is counted back: lead
    // 3 and first 100 give 97.
    found.end = first - lead;
    while (found.end + period.size() <= written.size() &&
           std::equal(period.begin(), period.end(), written.begin() + long(found.end))) {
        ++found.count;
        found.end += period.size();
    }
    return found;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace soundtest
