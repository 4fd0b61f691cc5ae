#include "os/os.h"

#include <cmath>
#include <cstdio>

namespace os {

namespace {
std::FILE* gLog = nullptr;
}

void OpenLog(const std::string& path) {
    CloseLog();
    if (!path.empty()) gLog = std::fopen(path.c_str(), "wb");
}

void LogLine(std::string_view text) {
    if (!gLog) return;
    // The file keeps the CR LF line ends of the text-mode stream it stands for.
    bool ok = std::fwrite(text.data(), 1, text.size(), gLog) == text.size() &&
              std::fputs("\r\n", gLog) >= 0 && std::fflush(gLog) == 0;
    if (!ok) CloseLog();
}

void ReportFailure(std::string_view text) {
    std::fprintf(stderr, "Tindervale: %.*s\n", int(text.size()), text.data());
    LogLine(text);
}

void CloseLog() {
    if (gLog) std::fclose(gLog);
    gLog = nullptr;
}

std::string FormatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace os
