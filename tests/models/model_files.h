// The generated models as the tests read them: the bytes of one file, or the file parsed.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "models/models.h"
#include "os/os.h"

namespace fixtures {

inline std::vector<uint8_t> ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> GeneratedModelBytes(const std::string& name) {
    return ReadBinary(std::string(TV_BINARY_DIR) + "/assets/main/Models/" + name + ".BSM");
}

// The model without the manager: no textures, no vertex ranges.
inline Model ParsedModel(const std::string& name) {
    Model m;
    m.name = name;
    ParseBsmModel(GeneratedModelBytes(name), m);
    return m;
}

// The log written to a file of its own while the capture lives.
struct LogCapture {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("models-log-" + std::to_string(::getpid()) + ".txt");
    void Open() { os::OpenLog(path.string()); }
    ~LogCapture() {
        os::CloseLog();
        std::filesystem::remove(path);
    }
    std::vector<std::string> Lines() {
        os::CloseLog();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(text, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

}  // namespace fixtures
