// Writing stored RAR 2.x archives: for the archive tool (which packs the generated assets) and
// tests. The saver itself only reads archives (archive/archive.h) and links no writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------- RAR writer
// One entry of a stored archive: a file with its bytes, or a folder (no bytes).
struct PackEntry {
    std::string name;  // "\" separates folders: "Textures\\a.tga"
    std::vector<uint8_t> bytes;
    bool folder = false;
};

// A stored RAR 2.x archive of the entries in the given order: marker, main header, one file
// header per entry (unpack version 20, method 0x30, fixed file time) and the end block.
// Empty when an entry cannot be represented (a name over 65503 bytes, a file of 4 GiB).
std::vector<uint8_t> PackStoredArchive(const std::vector<PackEntry>& entries);

// Every folder and regular file below `dir`, named relative to it with "\" separators and
// sorted by name, so that packing the same tree always gives the same archive.
bool CollectPackEntries(const std::string& dir, std::vector<PackEntry>* out, std::string* error);
