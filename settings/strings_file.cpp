// The localised captions. The reader is positional: key lines only separate the entries.
#include "os/os.h"
#include "settings/settings.h"

namespace {

// The next byte with CR LF folded into one LF, as a text-mode stream delivers them.
int NextByte(std::FILE* stream) {
    int c = std::getc(stream);
    if (c != '\r') return c;
    int next = std::getc(stream);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, stream);
    return c;
}

// The next 16-bit unit of the UTF-8 text, or -1 at the end. The lead byte's leading ones
// give the length; continuation bytes add their low six bits whatever their top bits, and a
// stray continuation byte stands for its own low six bits. Values past 16 bits keep the low
// 16. A sequence cut by the end of the file is dropped.
int32_t NextUnit(std::FILE* stream) {
    int lead = NextByte(stream);
    if (lead == EOF) return -1;
    if (lead < 0x80) return lead;
    int ones = 0;
    while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
    if (ones == 1) return lead & 0x3F;
    uint32_t unit = uint32_t(lead) & (0xFFu >> (ones + 1));
    for (int i = 1; i < ones; ++i) {
        int next = NextByte(stream);
        if (next == EOF) return -1;
        unit = unit << 6 | (uint32_t(next) & 0x3F);
    }
    return int32_t(unit & 0xFFFF);
}

}  // namespace

bool OpenStrings(StringsFile& file) { return OpenStrings(file, FindResourceBlob("CustomData", 151)); }

bool OpenStrings(StringsFile& file, ResourceBlob source) {
    CloseStrings(file);
    file.path = os::CreateTempFile("text");
    if (file.path.empty()) return false;
    if (os::WriteWholeFile(file.path, source.data, source.size)) {
        file.stream = std::fopen(file.path.c_str(), "rbe");
    }
    if (!file.stream) {
        os::RemoveFile(file.path);
        file.path.clear();
        return false;
    }
    return true;
}

std::string ReadEntry(StringsFile& file) {
    std::string text;
    if (!file.stream) return text;
    for (;;) {
        std::u16string line;
        bool gotLine = false;
        for (int32_t unit; (unit = NextUnit(file.stream)) >= 0;) {
            gotLine = true;
            if (unit == '\n') break;
            line += char16_t(unit);
        }
        if (!gotLine) break;  // end of the file
        if (!line.empty() && line[0] == u'#') break;
        text += ' ';
        for (char16_t c : line) text += char(c & 0xFF);
    }
    return text;
}

void CloseStrings(StringsFile& file) {
    if (file.stream) std::fclose(file.stream);
    file.stream = nullptr;
    os::RemoveFile(file.path);
    file.path.clear();
}
