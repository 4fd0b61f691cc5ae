/*
 * Replaces a file's contents in one write; the stream check after it also catches a failed open,
 * since the stream stays in its failed state.
 */
#include <fstream>
#include <stdexcept>

#include "content/image.h"

namespace content {

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace content
