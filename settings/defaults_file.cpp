/*
 * Turns the text of def_settings.txt into key/value pairs in the global gDefaultsTable and answers
 * queries by scanning it from the top. ParseEmbeddedDefaults must run before other code calls
 * LookupDefault or DefaultInt: on an empty table a lookup shows the missing-key message and
 * returns an empty string, which DefaultInt turns into 0.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "os/os.h"
#include "settings/settings.h"

DefaultsTable gDefaultsTable;
std::string gWebSiteUrl;

namespace {

// The messages are written in code page 1251, like the file they are about.
// "неправильный формат файла def_settings.txt"
constexpr char kBadLine[] =
    "\xed\xe5\xef\xf0\xe0\xe2\xe8\xeb\xfc\xed\xfb\xe9 \xf4\xee\xf0\xec\xe0\xf2 "
    "\xf4\xe0\xe9\xeb\xe0 def_settings.txt";
// "Не найден параметр в файле def_settings.txt"
constexpr char kMissingKey[] =
    "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xef\xe0\xf0\xe0\xec\xe5\xf2\xf0 \xe2 "
    "\xf4\xe0\xe9\xeb\xe5 def_settings.txt";

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

void ParseDefaults(const uint8_t* data, size_t size) {
    std::vector<DefaultsEntry>& entries = gDefaultsTable.entries;
    entries.clear();
    if (!data) size = 0;
    size_t pos = 0;
    while (pos < size) {
        // A line ends at CR; a lone LF is only a control byte and is dropped below.
        size_t end = pos;
        while (end < size && data[end] != '\r') ++end;
        std::string line;
        for (size_t i = pos; i < end; ++i) {
            // Blanks go everywhere, even inside a value: "Gamma = 1 2" becomes "Gamma=12". Bytes
            // from 128 up vanish too.
            if (data[i] > 32 && data[i] < 128) line += char(data[i]);
        }
        pos = end;
        if (pos < size && data[pos] == '\r') ++pos;
        if (pos < size && data[pos] == '\n') ++pos;

        // Without a ';' find returns npos, on which erase would throw; min makes it the line's
        // length, so nothing is cut.
        line.erase(std::min(line.find(';'), line.size()));
        if (line.empty()) continue;
        // Tested after the empty check, so blank and comment-only lines use up no entry.
        if (entries.size() >= kMaxDefaults) {
            os::LogLine("def_settings.txt: more than 100 entries, the rest is ignored");
            break;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            os::ShowMessageBox(os::Cp1251ToUtf8(kBadLine), "");
            entries.push_back({line, line});
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
        entries.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
}

std::string LookupDefault(std::string_view key) {
    std::string wanted = LowerAscii(key);
    for (const DefaultsEntry& entry : gDefaultsTable.entries) {
        // For a duplicated key the earliest line wins.
        if (LowerAscii(entry.key) == wanted) return LowerAscii(entry.value);
    }
    os::ShowMessageBox(os::Cp1251ToUtf8(kMissingKey), wanted);
    return {};
}

int32_t DefaultInt(std::string_view key) {
    std::string value = LookupDefault(key);
    if (value == "true") return 1;
    if (value == "false") return 0;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    // Saturates instead of overflowing on an absurdly long number.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        // Clamping at each digit keeps the product well inside 64 bits. The limit is 2147483648 so
        // that -2147483648 stays reachable; the return lowers a positive one to 2147483647.
        number = std::min(number * 10 + (value[i] - '0'), kLimit);
    }
    if (negative) number = -number;
    return int32_t(std::min<int64_t>(number, std::numeric_limits<int32_t>::max()));
}

void ParseEmbeddedDefaults() {
    static bool parsed = false;
    if (parsed) return;
    // Set before parsing, so a failed attempt is not repeated.
    parsed = true;
    ResourceBlob blob = FindResourceBlob("CustomData", 153);
    ParseDefaults(blob.data, blob.size);
    gWebSiteUrl = LookupDefault("main_web_site_url");
}
