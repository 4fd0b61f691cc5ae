// An Xorg server on the dummy video driver, for what Xvfb cannot show: real mode switches
// (Xvfb has one mode) and gamma ramps read back as they were written.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

struct DummyXorg {
    pid_t server = -1;
    std::string name;     // ":N", for DISPLAY
    std::string failure;  // why it did not start, for the skip message

    // `screens` X screens of 24 bits at 1024x768 that can switch to 800x600 and to 1280x1024.
    // False, with `failure` set, when the server or its driver is missing or does not come up.
    bool Start(int screens = 1);
    ~DummyXorg();

private:
    std::string folder_;
};

}  // namespace testsupport
