// The per-user registry: one REGEDIT4 text file per key. A file holds the header line, then
// a section per key, [HKEY_CURRENT_USER\Software\Vendor\Product], with one value a line,
// "Gamma:"=dword:00000003.
// Files are re-read on every query and rewritten whole on every set, so several processes
// see each other's writes as soon as they land.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "os/os.h"

namespace os {

struct RegistryKey {
    std::vector<std::string> path;  // below kCurrentUserKey: "Software", vendor, ...
    uint32_t access = 0;
};

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return std::string(found->pw_dir) + "/.config";
    }
    return {};
}

namespace {

RegistryKey gCurrentUser;
std::set<const RegistryKey*> gOpenKeys;

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kFileName = "registry.reg";
// A settings file is a few hundred bytes; anything this large is not ours.
constexpr off_t kMaxFileSize = 1 << 20;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool IsRoot(RegistryHandle key) { return key == &gCurrentUser; }
bool IsValidHandle(RegistryHandle key) { return IsRoot(key) || gOpenKeys.count(key) != 0; }

// ------------------------------------------------------------------------ key names and files
// The path of the parent joined with the sub-key; nothing when a component could leave the
// configuration folder or the key is not one we keep (only keys below "Software\Vendor").
std::optional<std::vector<std::string>> ResolveKey(RegistryHandle parent, std::string_view subKey) {
    std::vector<std::string> path = parent->path;
    while (!subKey.empty()) {
        size_t cut = subKey.find('\\');
        std::string_view part = subKey.substr(0, cut);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        for (char c : part) {
            if (c == '/' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        }
        path.emplace_back(part);
        if (cut == std::string_view::npos) break;
        subKey.remove_prefix(cut + 1);
        if (subKey.empty()) return std::nullopt;  // a trailing backslash
    }
    if (path.size() < 2 || !EqualNoCase(path[0], "Software")) return std::nullopt;
    return path;
}

// The folder of a key: the configuration folder, then one folder per component after
// "Software".
std::string KeyFolder(const std::vector<std::string>& path) {
    std::string folder = ConfigHome();
    if (folder.empty()) return {};
    for (size_t i = 1; i < path.size(); ++i) folder += "/" + path[i];
    return folder;
}

std::string KeyFile(const std::vector<std::string>& path) {
    std::string folder = KeyFolder(path);
    return folder.empty() ? std::string() : folder + "/" + std::string(kFileName);
}

std::string SectionName(const std::vector<std::string>& path) {
    std::string name(kRootName);
    for (const std::string& part : path) name += "\\" + part;
    return name;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing folder of `folder` with mode 0700.
bool MakeFolders(const std::string& folder) {
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        std::string prefix = folder.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && !(errno == EEXIST && IsDirectory(prefix))) {
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(size_t(n));
    }
    return true;
}

constexpr std::string_view kTempPrefix = ".registry.";
// A writer holds its temporary file for the moments of one write; one this old was left by
// a writer that was killed.
constexpr time_t kStaleTempSeconds = 60;

// Removes temporary files that killed writers left in the folder.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != kTempPrefix.size() + 6 || name.substr(0, kTempPrefix.size()) != kTempPrefix) continue;
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime >= kStaleTempSeconds) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Writes a temporary file beside `path`, flushes it to the disk and renames it over `path`:
// readers and a crash at any moment see the old file or the new one, never a mix.
bool ReplaceFile(const std::string& path, std::string_view text) {
    std::string folder = path.substr(0, path.rfind('/'));
    RemoveStaleTemporaries(folder);
    std::string temp = folder + "/" + std::string(kTempPrefix) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);  // makes the rename itself durable
        close(dir);
    }
    return true;
}

// The file a chain of symbolic links ends at, so that a write replaces the target and the
// links (a dotfiles folder, say) stay as they were. A loop gives the path itself.
std::string LinkTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[4096];
        ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) return current;
        std::string next(target, size_t(n));
        if (next[0] != '/') next = current.substr(0, current.rfind('/') + 1) + next;
        current = next;
    }
    return path;
}

// ------------------------------------------------------------------------ file content
enum class FileState { Missing, Damaged, Valid };

struct Document {
    FileState state = FileState::Missing;
    std::string raw;                 // the bytes as read
    std::vector<std::string> lines;  // without line ends; only when Valid
};

Document ReadDocument(const std::string& path) {
    Document doc;
    // A FIFO or device where the file belongs must not block us: open without waiting, and
    // take only a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return doc;
    doc.state = FileState::Damaged;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        close(fd);
        return doc;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return doc;
        }
        if (n == 0) break;
        doc.raw.append(buffer, size_t(n));
        if (doc.raw.size() > size_t(kMaxFileSize)) break;
    }
    close(fd);
    if (doc.raw.size() > size_t(kMaxFileSize) || doc.raw.find('\0') != std::string::npos) return doc;

    std::string_view rest = doc.raw;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        doc.lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (doc.lines.empty() || Trim(doc.lines[0]) != kHeader) {
        doc.lines.clear();
        return doc;
    }
    doc.state = FileState::Valid;
    return doc;
}

struct ValueLine {
    std::string name;
    std::optional<uint32_t> dword;  // empty for any other type or a damaged value
};

std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

std::optional<ValueLine> ParseValueLine(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '"') return std::nullopt;
    ValueLine value;
    size_t i = 1;
    for (;; ++i) {
        if (i >= line.size()) return std::nullopt;  // no closing quote
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value.name += line[i];
    }
    std::string_view data = Trim(line.substr(i + 1));
    if (data.empty() || data.front() != '=') return std::nullopt;
    data = Trim(data.substr(1));
    constexpr std::string_view kDword = "dword:";
    // One to eight hex digits, as the registry editor accepts in a hand-written file.
    if (data.size() > kDword.size() && data.size() <= kDword.size() + 8 &&
        EqualNoCase(data.substr(0, kDword.size()), kDword)) {
        uint32_t number = 0;
        bool ok = true;
        for (char c : data.substr(kDword.size())) {
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) ok = false;
            number = number << 4 | uint32_t(digit & 15);
        }
        if (ok) value.dword = number;
    }
    return value;
}

std::string FormatValueLine(std::string_view name, uint32_t number) {
    std::string line = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') line += '\\';
        line += c;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(number));
    return line + "\"=dword:" + digits;
}

// Walks the value lines of every section named `section` (later definitions win, as when a
// file is imported).
template <typename Visit>
void ForEachValue(const std::vector<std::string>& lines, std::string_view section, Visit visit) {
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionOf(lines[i])) {
            inSection = EqualNoCase(*name, section);
        } else if (inSection) {
            if (auto value = ParseValueLine(lines[i])) visit(i, *value);
        }
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Puts the value into the lines: over its earlier definition (any type), else at the end
// of the key's section, else in a new section at the end. Every other line stays as it was.
void PutValue(std::vector<std::string>& lines, std::string_view section, std::string_view name,
              uint32_t number) {
    std::string newLine = FormatValueLine(name, number);
    std::vector<size_t> defined;
    ForEachValue(lines, section, [&](size_t i, const ValueLine& value) {
        if (EqualNoCase(value.name, name)) defined.push_back(i);
    });
    if (!defined.empty()) {
        lines[defined[0]] = newLine;
        for (size_t k = defined.size(); k-- > 1;) lines.erase(lines.begin() + ptrdiff_t(defined[k]));
        return;
    }
    std::optional<size_t> insertAt;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto found = SectionOf(lines[i])) {
            inSection = EqualNoCase(*found, section);
            if (inSection) insertAt = i + 1;
        } else if (inSection && !Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (insertAt) {
        lines.insert(lines.begin() + ptrdiff_t(*insertAt), newLine);
        return;
    }
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(newLine);
}

// Damaged files kept aside, newest first: "registry.reg.bad", then ".bad.1", ".bad.2".
constexpr int kKeptDamagedCopies = 3;

std::string DamagedCopy(const std::string& path, int age) {
    return path + ".bad" + (age == 0 ? "" : "." + std::to_string(age));
}

// Writes the document back to the file the path leads to; a damaged file is kept beside it
// so that a hand edit gone wrong is not lost, and the few damaged files before it as well.
bool StoreDocument(const std::string& path, const Document& doc) {
    const std::string file = LinkTarget(path);
    struct stat info {};
    if (doc.state == FileState::Damaged && stat(file.c_str(), &info) == 0 && info.st_size > 0) {
        unlink(DamagedCopy(file, kKeptDamagedCopies - 1).c_str());
        for (int age = kKeptDamagedCopies - 1; age > 0; --age) {
            rename(DamagedCopy(file, age - 1).c_str(), DamagedCopy(file, age).c_str());
        }
        const std::string bad = DamagedCopy(file, 0);
        // A second name for the old file survives the rename below, whatever its size.
        if (link(file.c_str(), bad.c_str()) != 0 && !doc.raw.empty()) ReplaceFile(bad, doc.raw);
    }
    return ReplaceFile(file, JoinLines(doc.lines));
}

// A valid document for the key: the file's own, or a fresh one when it is missing or damaged.
Document EditableDocument(const std::string& path) {
    Document doc = ReadDocument(path);
    if (doc.state != FileState::Valid) doc.lines = {std::string(kHeader)};
    return doc;
}

int32_t OpenKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                RegistryHandle* result, bool create) {
    if (!result) return reg::InvalidParameter;
    *result = nullptr;
    if (!parent || !IsValidHandle(parent)) return reg::InvalidHandle;
    auto path = ResolveKey(parent, subKey);
    if (!path) return create ? reg::AccessDenied : reg::NotFound;
    std::string folder = KeyFolder(*path);
    if (folder.empty()) return create ? reg::AccessDenied : reg::NotFound;
    std::string file = folder + "/" + std::string(kFileName);
    if (create) {
        if (!MakeFolders(folder)) return reg::AccessDenied;
        Document doc = ReadDocument(file);
        if (doc.state == FileState::Missing) {
            std::string text = JoinLines({std::string(kHeader), "", "[" + SectionName(*path) + "]"});
            if (!ReplaceFile(LinkTarget(file), text)) return reg::AccessDenied;
        }
    } else {
        struct stat info {};
        bool exists = stat(file.c_str(), &info) == 0 || IsDirectory(folder);
        if (!exists) return reg::NotFound;
    }
    auto* key = new RegistryKey{std::move(*path), access};
    gOpenKeys.insert(key);
    *result = key;
    return reg::Ok;
}

}  // namespace

const RegistryHandle kCurrentUserKey = &gCurrentUser;

int32_t OpenRegistryKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                        RegistryHandle* result) {
    return OpenKey(parent, subKey, access, result, false);
}

int32_t CreateRegistryKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                          RegistryHandle* result) {
    return OpenKey(parent, subKey, access, result, true);
}

int32_t QueryRegistryValue(RegistryHandle key, std::string_view name, uint32_t* type, uint8_t* data,
                           uint32_t* size) {
    if (!key || !IsValidHandle(key)) return reg::InvalidHandle;
    if (data && !size) return reg::InvalidParameter;
    if (IsRoot(key)) return reg::NotFound;
    if (!(key->access & reg::QueryAccess)) return reg::AccessDenied;
    std::string file = KeyFile(key->path);
    if (file.empty()) return reg::NotFound;
    Document doc = ReadDocument(file);
    std::optional<uint32_t> found;
    ForEachValue(doc.lines, SectionName(key->path), [&](size_t, const ValueLine& value) {
        if (EqualNoCase(value.name, name)) found = value.dword;
    });
    if (!found) return reg::NotFound;
    if (type) *type = reg::Dword;
    if (!data) {
        if (size) *size = 4;
        return reg::Ok;
    }
    if (*size < 4) {
        *size = 4;
        return reg::MoreData;
    }
    uint32_t number = *found;
    for (int i = 0; i < 4; ++i) data[i] = uint8_t(number >> (8 * i));  // little-endian, as stored
    *size = 4;
    return reg::Ok;
}

int32_t SetRegistryValue(RegistryHandle key, std::string_view name, uint32_t type,
                         const uint8_t* data, uint32_t size) {
    if (!key || !IsValidHandle(key)) return reg::InvalidHandle;
    if (IsRoot(key) || !(key->access & reg::SetAccess)) return reg::AccessDenied;
    if (type != reg::Dword || size != 4 || !data) return reg::InvalidParameter;
    const RegistryDword value{name, uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                        uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24};
    return SetRegistryDwords(key, {&value, 1});
}

int32_t SetRegistryDwords(RegistryHandle key, std::span<const RegistryDword> values) {
    if (!key || !IsValidHandle(key)) return reg::InvalidHandle;
    if (IsRoot(key) || !(key->access & reg::SetAccess)) return reg::AccessDenied;
    for (const RegistryDword& value : values) {
        if (value.name.empty()) return reg::InvalidParameter;
        for (char c : value.name) {
            if (static_cast<unsigned char>(c) < 0x20)
                return reg::InvalidParameter;  // one line per value
        }
    }
    std::string folder = KeyFolder(key->path);
    if (folder.empty() || !MakeFolders(folder)) return reg::AccessDenied;
    std::string file = folder + "/" + std::string(kFileName);
    Document doc = EditableDocument(file);
    for (const RegistryDword& value : values)
        PutValue(doc.lines, SectionName(key->path), value.name, value.value);
    return StoreDocument(file, doc) ? reg::Ok : reg::AccessDenied;
}

int32_t CloseRegistryKey(RegistryHandle key) {
    if (IsRoot(key)) return reg::Ok;
    if (!key || gOpenKeys.erase(key) == 0) return reg::InvalidHandle;
    delete key;
    return reg::Ok;
}

}  // namespace os
