/*
 * Checks the rule by which a listed process counts as a running copy: each rejected row differs
 * from the accepted first row in a single field, so a failure points at the condition that broke.
 */
#include <gtest/gtest.h>

#include "app/app.h"

namespace {

TEST(SingleInstance, OnlyLiveCopiesOfThisUserOnThisDisplayCount) {
    struct Case {
        const char* what;
        os::ProcessInfo process;
        bool counts;
    } cases[] = {
        {"another copy", {"Tindervale.scr", 1000, true, ":1"}, true},
        {"another screen of the display", {"Tindervale.scr", 1000, true, ":1.1"}, true},
        {"another user's", {"Tindervale.scr", 1001, true, ":1"}, false},
        {"another display's", {"Tindervale.scr", 1000, true, ":2"}, false},
        {"a zombie", {"Tindervale.scr", 1000, false, ":1"}, false},
        {"no display", {"Tindervale.scr", 1000, true, ""}, false},
        {"name in another case", {"tindervale.scr", 1000, true, ":1"}, false},
        {"longer name", {"Tindervale.scr2", 1000, true, ":1"}, false},
    };
    // The own display is ":1.0" while the rows hold ":1" or ":1.1": the screen number must not
    // matter.
    for (const Case& c : cases) EXPECT_EQ(IsRunningCopy(c.process, 1000, ":1.0"), c.counts) << c.what;
    EXPECT_TRUE(IsRunningCopy({"Tindervale.scr", 1000, true, ""}, 1000, "")) << "both without a display";
}

}  // namespace
