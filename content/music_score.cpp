// The carols and their arrangement. Melodies are written in C and transposed per song.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/music.h"

namespace content {

// ---------------------------------------------------------------------------- notation
namespace {

// Splits at whitespace and bar lines, with or without spaces around the bars. Runs of separators
// give no empty tokens. The views point into `text`, so it must outlive them.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '|')) ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '|') ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

[[noreturn]] void Bad(std::string_view token) {
    throw std::invalid_argument("bad score token '" + std::string(token) + "'");
}

// Splits "X:1.5" into "X" and its length in beats.
double SplitLength(std::string_view token, std::string_view& head) {
    size_t colon = token.find(':');
    // With no colon, `find` gives npos and `substr` takes the whole token as the head.
    head = token.substr(0, colon);
    if (colon == std::string_view::npos) return 1;
    std::string number(token.substr(colon + 1));
    size_t used = 0;
    double beats = 0;
    try {
        beats = std::stod(number, &used);
    } catch (const std::exception&) {
        // Replaces the exception from `stod` with one that shows the whole token; "C5:" lands here
        // because its number is empty.
        Bad(token);
    }
    // `used` catches trailing characters, as in "1.5x". `stod` also accepts "nan" and "inf": the
    // negated comparison rejects the first, the upper limit the second.
    if (used != number.size() || !(beats > 0) || beats > 64) Bad(token);
    return beats;
}

// Semitone of a letter with an optional sharp or flat above the octave's C (may be -1 for
// Cb or 12 for B#); advances `pos`.
int Semitone(std::string_view s, size_t& pos, std::string_view token) {
    // Indexed from A, while the values count up from C, so A and B hold the two highest numbers.
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (pos >= s.size() || s[pos] < 'A' || s[pos] > 'G') Bad(token);
    int semitone = kLetters[s[pos++] - 'A'];
    // Only a lower-case b is a flat, so "Bb" reads as the letter B, then a flat: 11 - 1 = 10.
    if (pos < s.size() && s[pos] == '#') ++semitone, ++pos;
    else if (pos < s.size() && s[pos] == 'b') --semitone, ++pos;
    return semitone;
}

}  // namespace

std::vector<ScoreNote> ParseMelody(std::string_view text) {
    std::vector<ScoreNote> out;
    for (std::string_view token : Tokens(text)) {
        std::string_view head;
        ScoreNote note;
        note.beats = SplitLength(token, head);
        if (head != "r") {
            size_t pos = 0;
            const int semitone = Semitone(head, pos, token);
            // Exactly one octave digit must remain after the letter and accidental, so "C", "C55"
            // and "C9" are all rejected.
            if (pos + 1 != head.size() || head[pos] < '0' || head[pos] > '8') Bad(token);
            // E5 gives 12 * 6 + 4 = 76. The semitone is left unwrapped so that accidentals cross
            // the octave properly: Cb4 is 60 - 1 = 59, the same key as B3. The lowest result is
            // 11, so -1 can only mean a rest.
            note.pitch = 12 * (head[pos] - '0' + 1) + semitone;  // C4 = 60
        }
        out.push_back(note);
    }
    return out;
}

std::vector<ScoreChord> ParseChords(std::string_view text) {
    std::vector<ScoreChord> out;
    for (std::string_view token : Tokens(text)) {
        std::string_view head;
        ScoreChord chord;
        chord.beats = SplitLength(token, head);
        if (head != "r") {
            size_t pos = 0;
            // A root has no octave, so it is wrapped here: Cb goes from -1 to 11 and B# from 12 to
            // 0.
            chord.root = (Semitone(head, pos, token) + 12) % 12;
            std::string_view quality = head.substr(pos);
            if (quality.empty()) chord.intervals = {0, 4, 7};
            else if (quality == "m") chord.intervals = {0, 3, 7};
            else if (quality == "7") chord.intervals = {0, 4, 7, 10};
            else if (quality == "m7") chord.intervals = {0, 3, 7, 10};
            else Bad(token);
        }
        out.push_back(chord);
    }
    return out;
}

// ---------------------------------------------------------------------------- carols
namespace {

// One verse as written in C. Melody and chords must add up to the same number of beats, or `Play`
// throws.
struct Carol {
    const char* melody;
    const char* chords;
    int beatsPerBar;
    double pickup;  // beats before the first bar line
};

const Carol kJingleBells = {
    "E5 E5 E5:2 | E5 E5 E5:2 | E5 G5 C5:1.5 D5:.5 | E5:4 |"
    "F5 F5 F5:1.5 F5:.5 | F5 E5 E5 E5:.5 E5:.5 | E5 D5 D5 E5 | D5:2 G5:2 |"
    "E5 E5 E5:2 | E5 E5 E5:2 | E5 G5 C5:1.5 D5:.5 | E5:4 |"
    "F5 F5 F5 F5 | F5 E5 E5 E5:.5 E5:.5 | G5 G5 F5 D5 | C5:4",
    "C:4 C:4 C:4 C:4 F:4 C:4 D7:4 G7:4 C:4 C:4 C:4 C:4 F:4 C:4 G7:4 C:4",
    4, 0};

// Adjacent literals join with nothing between them, so each must end in a space or a bar. Without
// the space closing the first chord line, "C:2" and "G7:4" would merge into one malformed token.
const Carol kDeckTheHalls = {
    "G5:1.5 F5:.5 E5 D5 | C5 D5 E5 C5 | D5:.5 E5:.5 F5:.5 D5:.5 E5:1.5 D5:.5 | C5 B4 C5:2 |"
    "G5:1.5 F5:.5 E5 D5 | C5 D5 E5 C5 | D5:.5 E5:.5 F5:.5 D5:.5 E5:1.5 D5:.5 | C5 B4 C5:2 |"
    "D5:1.5 E5:.5 F5 D5 | E5:1.5 F5:.5 G5 D5 | E5:.5 F#5:.5 G5 A5:.5 B5:.5 C6 | B5 A5 G5:2 |"
    "G5:1.5 F5:.5 E5 D5 | C5 D5 E5 C5 | A5:.5 A5:.5 A5:.5 A5:.5 G5:1.5 F5:.5 | E5 D5 C5:2",
    "C:4 C:4 G7:2 C:2 C:1 G7:1 C:2 C:4 C:4 G7:2 C:2 C:1 G7:1 C:2 "
    "G7:4 C:2 G:2 G:2 D7:2 G:2 G7:2 C:4 C:4 F:2 G7:2 C:1 G7:1 C:2",
    4, 0};

// The opening G4 is the one-beat pickup. The chords cover it with "r:1", which keeps both lines at
// 37 beats: the pickup and twelve bars of three.
const Carol kTannenbaum = {
    "G4 | C5:.75 C5:.25 C5:1.5 D5:.5 | E5:.75 E5:.25 E5:1.5 E5:.5 | D5:.5 E5:.5 F5 B4 |"
    "D5 C5 G5:.5 G5:.5 | E5 A5 G5:.75 G5:.25 | F5:2 F5:.5 F5:.5 | D5 G5 F5:.75 F5:.25 |"
    "E5:2 G4 | C5:.75 C5:.25 C5:1.5 D5:.5 | E5:.75 E5:.25 E5:1.5 E5:.5 | D5:.5 E5:.5 F5 B4 |"
    "D5 C5:2",
    "r:1 C:3 C:3 G7:3 G7:1 C:2 C:1 F:1 C:1 G7:3 G7:3 C:3 C:3 C:3 G7:3 G7:1 C:2",
    3, 1};

const Carol kWeWishYou = {
    "G4 | C5 C5:.5 D5:.5 C5:.5 B4:.5 | A4 A4 A4 | D5 D5:.5 E5:.5 D5:.5 C5:.5 | B4 G4 G4 |"
    "E5 E5:.5 F5:.5 E5:.5 D5:.5 | C5 A4 G4:.5 G4:.5 | A4 D5 B4 | C5:2 G4 |"
    "C5 C5 C5 | B4:2 B4 | C5 B4 A4 | G4:2 D5 |"
    "E5 D5:.5 D5:.5 C5:.5 C5:.5 | G5 G4 G4:.5 G4:.5 | A4 D5 B4 | C5:3",
    "r:1 C:3 F:3 D7:3 G:3 E7:3 Am:3 F:1 G7:2 C:3 C:3 G:3 D7:3 G:3 C:3 C:3 F:1 G7:2 C:3",
    3, 1};

// ---------------------------------------------------------------------------- arranging
struct Pass {
    // The passes in `ArrangeMusic` fill these fields by position, so a new field belongs at the
    // end.
    double bpm;
    int transpose;             // semitones from the written C
    Voice lead;
    int leadOctave = 0;        // octaves added to the lead
    bool arpeggio = false;     // broken chords on the music box under the tune
    bool sleighBells = false;
    bool waltz = false;        // bass on one, soft chord chimes on two and three
};

// Collects events along a running clock. `Play`, `Flourish` and `Ending` each place their notes
// from `time` and then advance it, so the order of the calls is the order of the piece.
struct Arranger {
    std::vector<NoteEvent> events;
    double time = 0.15;  // a breath of silence before the first note

    void Add(double start, double length, float pitch, float velocity, float pan, Voice voice) {
        events.push_back({start, length, pitch, velocity, pan, voice});
    }

    // Closest voicing of a chord around the middle of the pad's range.
    static std::vector<int> PadVoicing(const ScoreChord& chord, int transpose) {
        std::vector<int> notes;
        for (int interval : chord.intervals) {
            int pc = (chord.root + transpose + interval) % 12;
            // 55 % 12 is 7, so each pitch class lands on its one key from 55 to 66. C major moved
            // up 7 gives classes 7, 11 and 2, hence 55, 59 and 62.
            int pitch = 55 + ((pc - 55 % 12) + 12) % 12;  // G3 up to F#4
            notes.push_back(pitch);
        }
        // Wrapping can put the root on top: moved up 5, C major comes out as 65, 57, 60. Sorting
        // lets the broken chords and flourishes climb from the lowest note.
        std::sort(notes.begin(), notes.end());
        return notes;
    }

    void Play(const Carol& carol, const Pass& pass) {
        const double beat = 60.0 / pass.bpm;
        const std::vector<ScoreNote> melody = ParseMelody(carol.melody);
        const std::vector<ScoreChord> chords = ParseChords(carol.chords);
        double melodyBeats = 0, chordBeats = 0;
        for (const ScoreNote& n : melody) melodyBeats += n.beats;
        for (const ScoreChord& c : chords) chordBeats += c.beats;
        // Checked before any event is added. A wrong length in a score would otherwise let the
        // harmony drift away from the tune.
        if (std::abs(melodyBeats - chordBeats) > 1e-9) throw std::logic_error("melody and chords differ in length");

        // The tune.
        double at = 0;
        for (const ScoreNote& n : melody) {
            if (n.pitch >= 0) {
                // Position within the bar, counted from the first bar line. `fmod` keeps the sign
                // of its first argument, so whole bars are added to keep it positive. With a
                // pickup of 1 in three-time, the first note gives 191 mod 3 = 2, the third beat; a
                // plain -1 would pass the downbeat test below.
                double inBar = std::fmod(at - carol.pickup + 64.0 * carol.beatsPerBar, double(carol.beatsPerBar));
                // Loudest on the first beat of the bar, softer on the other beats and softest
                // between beats.
                float accent = inBar < 1e-6 ? 1.0f : std::fmod(inBar, 1.0) < 1e-6 ? 0.85f : 0.72f;
                float pitch = float(n.pitch + pass.transpose + 12 * pass.leadOctave);
                Add(time + at * beat, n.beats * beat, pitch, accent, -0.12f, pass.lead);
            }
            at += n.beats;
        }
        // Pad, bass and the accompaniment figures.
        at = 0;
        for (const ScoreChord& c : chords) {
            if (c.root >= 0) {
                const double start = time + at * beat, length = c.beats * beat;
                const std::vector<int> pad = PadVoicing(c, pass.transpose);
                for (size_t i = 0; i < pad.size(); ++i)
                    Add(start, length, float(pad[i]), 0.55f, i % 2 ? 0.45f : -0.45f, Voice::Pad);
                // Needs a `root + transpose` that is not negative, because % keeps the sign and
                // would drop the note below C2.
                const int root = 36 + (c.root + pass.transpose) % 12;  // C2 to B2
                // Takes the fifth below when the one above would leave the octave: root 43 gives
                // 38, not 50.
                const int fifth = root + 7 > 47 ? root - 5 : root + 7;
                if (pass.waltz) {
                    // Counted from the start of the chord, so a chord that enters in mid-bar gets
                    // its bass note at once. The small margin keeps rounding from adding a note at
                    // the chord's very end.
                    for (double b = 0; b + 1e-9 < c.beats; b += 3)
                        Add(start + b * beat, 2.6 * beat, float(root), 0.9f, 0, Voice::Bass);
                } else {
                    for (double b = 0; b + 1e-9 < c.beats; b += 2)
                        Add(start + b * beat, 1.8 * beat, float(std::fmod(b, 4.0) < 1e-9 ? root : fifth), 0.9f, 0, Voice::Bass);
                }
                if (pass.arpeggio) {
                    // Broken chord in eighths, an octave above the pad.
                    static const int kOrder[4] = {0, 1, 2, 1};
                    // Restarts with every chord, so each figure begins on the lowest note. A pad
                    // of 55, 59, 62 plays 67, 71, 74, 71.
                    int step = 0;
                    for (double b = 0; b + 1e-9 < c.beats; b += 0.5, ++step) {
                        int pitch = pad[size_t(kOrder[step % 4]) % pad.size()] + 12;
                        Add(start + b * beat, 0.5 * beat, float(pitch), step % 2 ? 0.3f : 0.38f, 0.35f, Voice::MusicBox);
                    }
                }
                if (pass.waltz) {
                    for (double b = 1; b + 1e-9 < c.beats; b += 1) {
                        // Leaves the first beat of the bar to the bass, even when a chord runs
                        // across the bar line. The loop starts at 1 because the chord's own first
                        // beat already has a bass note.
                        if (std::fmod(at + b - carol.pickup, 3.0) < 1e-9) continue;
                        for (size_t i = 0; i < pad.size() && i < 3; ++i)
                            Add(start + b * beat, beat, float(pad[i] + 12), 0.22f, 0.3f, Voice::Bells);
                    }
                }
            }
            at += c.beats;
        }
        if (pass.sleighBells) {
            // Shaken on every eighth, struck harder on the beat.
            for (double b = 0; b + 1e-9 < melodyBeats; b += 0.5) {
                bool onBeat = std::fmod(b, 1.0) < 1e-9;
                // Pitch 0 is a filler: the synthesiser draws the frequencies of this voice from
                // noise.
                Add(time + b * beat, 0.2, 0, onBeat ? 0.9f : 0.5f, 0.5f, Voice::SleighBells);
            }
        }
        // Moves on by the written length only; notes still ringing overlap whatever follows.
        time += melodyBeats * beat;
    }

    // A bar of bells rising through the new key's tonic chord, over its pad: carries the
    // ear from one carol's key to the next.
    void Flourish(int transpose, double bpm, int beats) {
        const double beat = 60.0 / bpm;
        ScoreChord tonic{0, {0, 4, 7}, double(beats)};
        const std::vector<int> pad = PadVoicing(tonic, transpose);
        for (size_t i = 0; i < pad.size(); ++i)
            Add(time, beats * beat, float(pad[i]), 0.45f, i % 2 ? 0.45f : -0.45f, Voice::Pad);
        Add(time, beats * beat, float(36 + transpose % 12), 0.8f, 0, Voice::Bass);
        const int steps = beats * 2;
        for (int i = 0; i < steps; ++i) {
            // Goes up an octave each time the chord tones run out. With a pad of 55, 59, 62 and
            // four beats, the eight steps run 67, 71, 74, 79, 83, 86, 91, 95.
            int pitch = pad[size_t(i) % pad.size()] + 12 * (1 + i / int(pad.size()));
            Add(time + i * beat * 0.5, beat, float(pitch), 0.35f + 0.3f * float(i) / float(steps), 0.4f, Voice::Bells);
        }
        time += beats * beat;
    }

    // The last chord, left to ring out.
    void Ending(int transpose, double bpm) {
        const double beat = 60.0 / bpm;
        ScoreChord tonic{0, {0, 4, 7}, 6};
        const std::vector<int> pad = PadVoicing(tonic, transpose);
        for (size_t i = 0; i < pad.size(); ++i)
            Add(time, 5 * beat, float(pad[i]), 0.5f, i % 2 ? 0.45f : -0.45f, Voice::Pad);
        Add(time, 5 * beat, float(36 + transpose % 12), 0.9f, 0, Voice::Bass);
        for (int i = 0; i < 6; ++i)
            Add(time + i * beat * 0.33, 2 * beat, float(pad[size_t(i) % 3] + 12 * (1 + i / 3)), 0.4f, 0.3f, Voice::Bells);
        // The tonic enters on the lead voice after the six bell notes have begun, and its written
        // length ends with the six beats counted below.
        Add(time + 2 * beat, 4 * beat, float(72 + transpose), 0.9f, -0.12f, Voice::MusicBox);
        time += 6 * beat;
    }
};

}  // namespace

// The sections add up to about 143.8 seconds, which leaves some 3.8 of the 147.6 in `kMusicFrames`
// for the last notes to fade. Slower tempos or added bars use up that room.
std::vector<NoteEvent> ArrangeMusic() {
    Arranger a;
    // Jingle Bells in G: first on the music box, then on bells with sleigh bells.
    a.Flourish(7, 140, 4);
    a.Play(kJingleBells, {140, 7, Voice::MusicBox, 0, false, true});
    // Sleigh bells play in both passes; this one hands the tune to the bells and adds broken
    // chords on the music box.
    a.Play(kJingleBells, {140, 7, Voice::Bells, 0, true, true});
    // Deck the Halls in F.
    a.Flourish(5, 124, 2);
    a.Play(kDeckTheHalls, {124, 5, Voice::MusicBox, 0, true, false});
    // O Tannenbaum in F, as a gentle waltz.
    a.Flourish(5, 90, 3);
    a.Play(kTannenbaum, {90, 5, Voice::MusicBox, 0, false, false, true});
    // We Wish You a Merry Christmas in G.
    a.Flourish(7, 120, 2);
    a.Play(kWeWishYou, {120, 7, Voice::MusicBox, 0, false, false, true});
    a.Ending(7, 120);
    // `Play` adds its parts one after another, so starts are out of order until here.
    // `RenderMusic` seeds the sleigh bell noise with an event's index, and keeping ties in the
    // order they were added makes that index, and so the sound, repeatable.
    std::stable_sort(a.events.begin(), a.events.end(),
                     [](const NoteEvent& x, const NoteEvent& y) { return x.start < y.start; });
    return a.events;
}

}  // namespace content
