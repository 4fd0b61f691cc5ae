/*
 * Turns argv into one text and reads a Windows-style switch from it. The first slash or dash after
 * the program name counts, and the letter behind it, in either case, picks the run mode. For c and
 * p the number that follows goes to gParentWindowNumber, which RunPreview reads later, so parsing
 * comes first. The quotes set round the program name let the parser step over a path that holds
 * blanks, slashes or dashes.
 */
#include <cctype>

#include "app/app.h"

int32_t gParentWindowNumber = 0;

std::string CommandLineFromArgs(int argc, char** argv) {
    std::string text = "\"";
    text += argc > 0 ? argv[0] : "";
    text += "\"";
    for (int i = 1; i < argc; ++i) {
        text += ' ';
        text += argv[i];
    }
    return text;
}

namespace {

// Reads the number at the first digit after `from`; false when there is none. X tools
// print window ids in hex, so "0x" followed by a hex digit starts a hex number, as the
// hack's -window-id takes it.
bool ReadWindowNumber(std::string_view text, size_t from, int32_t* out) {
    // `from` may equal the text's size but not pass it; the callers have seen a letter at sign +
    // 1. Anything before the first digit is skipped: "/p 1234", "/p:1234" and "/p1234" all give
    // 1234.
    size_t i = from;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return false;
    uint32_t value = 0;
    if (text[i] == '0' && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
            value = value * 16 + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
        }
    } else {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + uint32_t(text[i++] - '0');  // wraps like the 32-bit original
        }
    }
    *out = int32_t(value);
    return true;
}

}  // namespace

os::RunMode ParseCommandLine(std::string_view text) {
    size_t pos;
    if (!text.empty() && text[0] == '"') {
        size_t close = text.find('"', 1);
        pos = close == std::string_view::npos ? text.size() : close + 1;
    } else {
        size_t blank = text.find(' ');
        pos = blank == std::string_view::npos ? text.size() : blank + 1;
    }
    size_t sign = text.find_first_of("/-", pos);
    if (sign == std::string_view::npos) return os::RunMode::Configure;

    char letter = sign + 1 < text.size() ? char(std::tolower(static_cast<unsigned char>(text[sign + 1]))) : '\0';
    switch (letter) {
        case 'c':
            // Without a number /c clears the window number, while /p leaves the value it had.
            if (!ReadWindowNumber(text, sign + 2, &gParentWindowNumber)) gParentWindowNumber = 0;
            return os::RunMode::Configure;
        case 'p':
            ReadWindowNumber(text, sign + 2, &gParentWindowNumber);
            return os::RunMode::Preview;
        case 't':
            return os::RunMode::Preview;
        default:
            return os::RunMode::Saver;
    }
}
