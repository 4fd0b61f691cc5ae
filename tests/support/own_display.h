// For a test program whose tests read where the X pointer is: a virtual display of its own.
// There is one pointer per display, and the savers and tools that other test programs start
// beside it warp that pointer to the centre of their screens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include "tests/support/private_display.h"
#endif

namespace testsupport {

// Registered with testing::AddGlobalTestEnvironment, it is up before the first test opens
// a connection and points DISPLAY at it for the rest of the program.
#ifdef _WIN32
// Under wine the tests' desktop is already their own: that of their private prefix and X server.
class OwnDisplay : public testing::Environment {};
#else
class OwnDisplay : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(display_.Start("1024x768x24")) << "no virtual display of the program's own";
        setenv("DISPLAY", display_.name.c_str(), 1);
    }

private:
    PrivateDisplay display_;
};
#endif

}  // namespace testsupport
