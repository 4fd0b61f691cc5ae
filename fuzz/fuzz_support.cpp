/*
 * Hands out uniquely named temporary folders and keeps their paths in one process-wide list, which
 * a single exit handler walks to delete them with their content.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace fuzzsupport {

namespace {

std::vector<std::string>& Folders() {
    static std::vector<std::string> folders;
    return folders;
}

void RemoveFolders() {
    std::error_code ignored;
    for (const std::string& folder : Folders()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

std::string ScratchFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    // The list is empty only before the first folder, so the handler is registered once. Calling
    // Folders() here also constructs its static before the registration, which makes the handler
    // run before the list is destroyed.
    if (Folders().empty()) std::atexit(RemoveFolders);
    Folders().push_back(pattern);
    return pattern;
}

size_t CountEntries(const std::string& folder) {
    size_t count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
        }
        closedir(dir);
    }
    return count;
}

}  // namespace fuzzsupport
