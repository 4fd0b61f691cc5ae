// A virtual X display of a test's own, for what must not reach the display the other tests
// share (a daemon that grabs input, a screen of another size). Local clients of any user
// may connect.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

struct PrivateDisplay {
    pid_t server = -1;
    std::string name;  // ":N", for DISPLAY

    // Starts Xvfb with `screens` screens of that geometry ("2048x768x24"); false when it did
    // not come up within the bound.
    bool Start(const std::string& geometry, int screens = 1);
    ~PrivateDisplay();
};

}  // namespace testsupport
