// Additive synthesis of the arranged notes. Every note becomes a handful of decaying sine
// partials; the timeline is cut into fixed blocks, each rendered from scratch (phase and
// envelope computed at the block's start), so blocks can run on any thread in any order
// and still give the same samples.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "content/music.h"

namespace content {

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Partial {
    int64_t begin = 0, end = 0;   // frames
    double freq = 0;              // Hz
    float amp = 0;
    float decay = 0;              // seconds per 1/e; 0: none
    float attack = 0.002f;        // seconds of linear rise
    float releaseAt = 1e9f;       // seconds after the start
    float release = 0.1f;         // seconds of the fade after releaseAt
    float left = 0, right = 0;    // pan gains
};

float Noise(uint32_t n) {
    n ^= n >> 16, n *= 0x7feb352du, n ^= n >> 15, n *= 0x846ca68bu, n ^= n >> 16;
    return float(n >> 8) / 16777216.0f;
}

double Frequency(float pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

struct Expander {
    std::vector<Partial> partials;

    void Add(const NoteEvent& e, double freq, float amp, float decay, float attack, float releaseAt,
             float release, float pan) {
        if (freq <= 20 || freq > 16000 || amp <= 0) return;
        Partial p;
        p.freq = freq, p.amp = amp, p.decay = decay, p.attack = attack, p.releaseAt = releaseAt, p.release = release;
        const double theta = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTwoPi / 8;
        p.left = float(std::cos(theta)), p.right = float(std::sin(theta));
        // Lasts until faded or until the decay has taken it 60 dB down.
        double life = std::min(double(releaseAt) + release, decay > 0 ? decay * 6.9 : 1e9);
        p.begin = int64_t(std::llround(e.start * kMusicRate));
        p.end = p.begin + int64_t(std::ceil(life * kMusicRate));
        partials.push_back(p);
    }

    void Note(const NoteEvent& e, uint32_t index) {
        const double f = Frequency(e.pitch);
        const float v = e.velocity;
        switch (e.voice) {
        case Voice::MusicBox: {
            // A plucked steel tine: a strong fundamental, a faint octave and a quick
            // inharmonic "tink" that gives the attack its metal.
            const float tau = std::clamp(1.3f * std::pow(600.0f / float(f), 0.6f), 0.35f, 2.0f);
            Add(e, f, 0.42f * v, tau, 0.0015f, 1e9f, 0.1f, e.pan);
            Add(e, f * 2.0, 0.05f * v, tau * 0.5f, 0.0015f, 1e9f, 0.1f, e.pan);
            Add(e, f * 3.01, 0.025f * v, tau * 0.3f, 0.0015f, 1e9f, 0.1f, e.pan);
            Add(e, f * 5.93, 0.10f * v, 0.06f, 0.001f, 1e9f, 0.1f, e.pan);
            break;
        }
        case Voice::Bells: {
            // The modes of a free bar, as in a glockenspiel.
            static const float kRatio[4] = {1.0f, 2.76f, 5.40f, 8.93f};
            static const float kAmp[4] = {1.0f, 0.30f, 0.12f, 0.05f};
            static const float kTau[4] = {1.6f, 0.55f, 0.22f, 0.10f};
            for (int i = 0; i < 4; ++i) Add(e, f * kRatio[i], 0.30f * v * kAmp[i], kTau[i], 0.001f, 1e9f, 0.1f, e.pan);
            break;
        }
        case Voice::Pad: {
            // Two voices a few cents apart, one to each side: a slow, soft chorus. The
            // harmonics fall off steeply, like strings heard through a closed door.
            const float hold = float(e.length);
            for (int voice = 0; voice < 2; ++voice) {
                const double detune = std::pow(2.0, (voice ? 7.0 : -7.0) / 1200.0);
                const float pan = voice ? std::abs(e.pan) : -std::abs(e.pan);
                for (int n = 1; n <= 7; ++n) {
                    float amp = 0.055f * v / std::pow(float(n), 1.7f) * (n % 2 ? 1.0f : 0.6f);
                    Add(e, f * n * detune, amp, 5.0f, 0.35f, hold, 0.7f, pan);
                }
            }
            break;
        }
        case Voice::Bass: {
            const float hold = float(e.length);
            static const float kAmp[4] = {1.0f, 0.45f, 0.16f, 0.06f};
            static const float kTau[4] = {1.4f, 0.6f, 0.35f, 0.2f};
            for (int n = 1; n <= 4; ++n) Add(e, f * n, 0.34f * v * kAmp[n - 1], kTau[n - 1], 0.006f, hold, 0.12f, e.pan);
            break;
        }
        case Voice::SleighBells: {
            // A shake is a few quick rattles of tiny bells: bright inharmonic partials
            // that die within a tenth of a second.
            static const float kRattle[3][2] = {{0.0f, 1.0f}, {0.017f, 0.55f}, {0.039f, 0.3f}};
            for (int r = 0; r < 3; ++r) {
                NoteEvent hit = e;
                hit.start = e.start + kRattle[r][0];
                for (uint32_t k = 0; k < 6; ++k) {
                    uint32_t seed = index * 131u + uint32_t(r) * 17u + k;
                    double freq = 2600.0 + 6400.0 * Noise(seed * 3u + 1u);
                    float amp = 0.065f * v * kRattle[r][1] * (0.4f + 0.6f * Noise(seed * 3u + 2u));
                    float tau = 0.03f + 0.08f * Noise(seed * 3u + 3u);
                    Add(hit, freq, amp, tau, 0.0008f, 1e9f, 0.1f, e.pan + 0.5f * (Noise(seed * 7u) - 0.5f));
                }
            }
            break;
        }
        }
    }
};

// Adds every partial that overlaps [begin, end) to out (interleaved stereo, from begin).
void RenderBlock(const std::vector<Partial>& partials, int64_t begin, int64_t end, float* out) {
    const double dt = 1.0 / kMusicRate;
    for (const Partial& p : partials) {
        if (p.begin >= end) break;  // sorted by start
        if (p.end <= begin) continue;
        const int64_t s0 = std::max(begin, p.begin), s1 = std::min(end, p.end);
        const double t0 = double(s0 - p.begin) * dt;
        // Phase from the partial's own start, reduced to one cycle before it grows large.
        const double phase = kTwoPi * std::fmod(p.freq * t0, 1.0);
        double zr = std::cos(phase), zi = std::sin(phase);
        const double wr = std::cos(kTwoPi * p.freq * dt), wi = std::sin(kTwoPi * p.freq * dt);
        double env = p.amp * (p.decay > 0 ? std::exp(-t0 / p.decay) : 1.0);
        const double step = p.decay > 0 ? std::exp(-dt / p.decay) : 1.0;
        double t = t0;
        for (int64_t s = s0; s < s1; ++s) {
            double gate = t < p.attack ? t / p.attack : 1.0;
            if (t > p.releaseAt) {
                double u = std::min(1.0, (t - p.releaseAt) / p.release);
                gate *= 1.0 - u * u * (3.0 - 2.0 * u);
            }
            const float value = float(zi * env * gate);
            float* o = out + (s - begin) * 2;
            o[0] += value * p.left;
            o[1] += value * p.right;
            const double nr = zr * wr - zi * wi;
            zi = zr * wi + zi * wr;
            zr = nr;
            env *= step;
            t += dt;
        }
    }
}

// A small room: parallel damped combs into two all-passes per side, the sides tuned apart
// so the tail is wide.
void AddReverb(std::vector<float>& buffer, int64_t frames) {
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float low = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    static const int kCombs[4] = {1367, 1499, 1637, 1759};
    static const int kAllPasses[2] = {547, 431};
    const float feedback = 0.78f, damping = 0.3f, wet = 0.22f, input = 0.12f;
    for (int side = 0; side < 2; ++side) {
        Comb combs[4];
        AllPass passes[2];
        for (int i = 0; i < 4; ++i) combs[i].line.assign(size_t(kCombs[i] + side * 29), 0.0f);
        for (int i = 0; i < 2; ++i) passes[i].line.assign(size_t(kAllPasses[i] + side * 13), 0.0f);
        for (int64_t s = 0; s < frames; ++s) {
            const float in = (buffer[size_t(s) * 2] + buffer[size_t(s) * 2 + 1]) * input;
            float sum = 0;
            for (Comb& c : combs) {
                float delayed = c.line[c.pos];
                c.low = delayed * (1 - damping) + c.low * damping;
                c.line[c.pos] = in + c.low * feedback;
                c.pos = (c.pos + 1) % c.line.size();
                sum += delayed;
            }
            for (AllPass& a : passes) {
                float delayed = a.line[a.pos];
                a.line[a.pos] = sum + delayed * 0.5f;
                a.pos = (a.pos + 1) % a.line.size();
                sum = delayed - sum * 0.5f;
            }
            buffer[size_t(s) * 2 + size_t(side)] += sum * wet;
        }
    }
}

}  // namespace

std::vector<float> RenderMusic(const std::vector<NoteEvent>& events, int64_t frames, int threads) {
    Expander expander;
    for (size_t i = 0; i < events.size(); ++i) expander.Note(events[i], uint32_t(i));
    std::vector<Partial>& partials = expander.partials;
    std::stable_sort(partials.begin(), partials.end(), [](const Partial& a, const Partial& b) { return a.begin < b.begin; });

    std::vector<float> buffer(size_t(frames) * 2, 0.0f);
    const int64_t blockFrames = kMusicRate / 2;
    const int64_t blocks = (frames + blockFrames - 1) / blockFrames;
    std::atomic<int64_t> next{0};
    auto worker = [&] {
        for (int64_t b; (b = next.fetch_add(1)) < blocks;) {
            const int64_t begin = b * blockFrames, end = std::min(frames, begin + blockFrames);
            RenderBlock(partials, begin, end, buffer.data() + begin * 2);
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < std::max(1, threads); ++i) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();

    AddReverb(buffer, frames);

    // Peak at -2 dB, well clear of full scale even after lossy coding.
    float peak = 0;
    for (float v : buffer) peak = std::max(peak, std::abs(v));
    const float gain = peak > 0 ? 0.79f / peak : 1.0f;
    // Fade the first few milliseconds in and the last second out to true silence, so the
    // jump from the end back to the start cannot click.
    const int64_t fadeIn = 256, fadeOut = kMusicRate;
    for (int64_t s = 0; s < frames; ++s) {
        float k = gain;
        if (s < fadeIn) k *= float(s) / float(fadeIn);
        const int64_t left = frames - 1 - s;
        if (left < fadeOut) {
            float u = float(left) / float(fadeOut);
            k *= u * u * (3 - 2 * u);
        }
        buffer[size_t(s) * 2] *= k;
        buffer[size_t(s) * 2 + 1] *= k;
    }
    return buffer;
}

}  // namespace content
