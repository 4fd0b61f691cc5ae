// The saver the build made, named as wine names the build folder's files, for the tests that
// start the real Tindervale.scr.
#pragma once

#include <string>

inline std::string SaverPath() {
    std::string path = std::string("Z:") + TV_BINARY_DIR + "/Tindervale.scr";
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}
