/*
 * Feeds hand-written process records to IsRunningCopy, so no process has to be started. The first
 * argument is the candidate and the second the asking copy; both tests change a few fields at a
 * time to show which of them decide the answer.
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
    // The display is compared without its screen: against :1.0 here, both :1 and :1.1 count, while
    // :2 does not.
    const os::ProcessInfo self{"Tindervale.scr", 1000, true, ":1.0", 7, 42};
    for (const Case& c : cases) EXPECT_EQ(IsRunningCopy(c.process, self), c.counts) << c.what;
    // An empty display matches only another empty one; the same candidate was refused above
    // against :1.0.
    EXPECT_TRUE(IsRunningCopy({"Tindervale.scr", 1000, true, ""}, {"Tindervale.scr", 1000, true, ""}))
        << "both without a display";
}

// Installed as "tindervale" (and reached through a link of another name) the saver must
// still find its copies: by the name it runs under, or by being the same file.
TEST(SingleInstance, CopiesUnderThisCopysNameOrOfTheSameFileCount) {
    // The last two numbers are device and inode, and both must agree: 7, 43 and 8, 42 are each
    // refused against 7, 42.
    const os::ProcessInfo installed{"tindervale", 1000, true, ":1", 7, 42};
    struct Case {
        const char* what;
        os::ProcessInfo process;
        bool counts;
    } cases[] = {
        {"the same name", {"tindervale", 1000, true, ":1", 0, 0}, true},
        {"the same file by another name", {"screensaver", 1000, true, ":1", 7, 42}, true},
        {"the Windows name", {"Tindervale.scr", 1000, true, ":1", 0, 0}, true},
        {"another program", {"xterm", 1000, true, ":1", 7, 43}, false},
        {"an inode of another device", {"other", 1000, true, ":1", 8, 42}, false},
        {"unreadable files are no match", {"other", 1000, true, ":1", 0, 0}, false},
        {"the same file of another user", {"tindervale", 1001, true, ":1", 7, 42}, false},
        {"a daemon's hack (a settings panel's preview)", {"tindervale", 1000, true, ":1", 7, 42, true}, false},
    };
    // In the last row name, user, display and file all match, yet its trailing true alone rules it
    // out.
    for (const Case& c : cases) EXPECT_EQ(IsRunningCopy(c.process, installed), c.counts) << c.what;
}

}  // namespace
