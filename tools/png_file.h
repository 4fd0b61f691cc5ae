// PNG output for the frame-capture tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGBA rows, top row first. False when the file cannot be written.
bool WritePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaTopFirst);
