/*
 * Checks how a command line becomes a run mode and a parent window number. A table covers the
 * switch forms; two more tests cover what happens to an earlier number and the round trip from an
 * argument array to text and back. The parsed number lands in a global, so each test sets it
 * before its first parse.
 */
#include <gtest/gtest.h>

#include "app/app.h"

namespace {

struct Case {
    const char* commandLine;
    os::RunMode mode;
    int32_t window;
};

TEST(ParseCommandLine, SwitchTable) {
    const Case cases[] = {
        {"\"C:\\saver\\Tindervale.scr\"", os::RunMode::Configure, 0},
        {"\"Tindervale.scr\" /s", os::RunMode::Saver, 0},
        {"\"Tindervale.scr\" /S", os::RunMode::Saver, 0},
        {"\"Tindervale.scr\" -s", os::RunMode::Saver, 0},
        {"\"Tindervale.scr\" /c:1052", os::RunMode::Configure, 1052},
        {"\"Tindervale.scr\" /c 1052", os::RunMode::Configure, 1052},
        {"\"Tindervale.scr\" /c", os::RunMode::Configure, 0},
        {"\"Tindervale.scr\" /p 2164", os::RunMode::Preview, 2164},
        // Window ids as X tools print them.
        {"\"Tindervale.scr\" /p 0x1c00003", os::RunMode::Preview, 0x1c00003},
        {"\"Tindervale.scr\" /p 0X1C0000A", os::RunMode::Preview, 0x1c0000a},
        {"\"Tindervale.scr\" /p 0x", os::RunMode::Preview, 0},
        {"\"Tindervale.scr\" /p 0", os::RunMode::Preview, 0},
        {"\"Tindervale.scr\" /t", os::RunMode::Preview, 0},
        {"\"Tindervale.scr\" /x", os::RunMode::Saver, 0},
        {"\"Tindervale.scr\" /", os::RunMode::Saver, 0},
        // A quoted path is skipped whole, signs and all.
        {"\"/opt/screen-savers/Tindervale.scr\"", os::RunMode::Configure, 0},
        {"\"/opt/screen-savers/Tindervale.scr\" /p 7", os::RunMode::Preview, 7},
        // An unquoted path ends at its first blank: a later sign is taken as the switch.
        {"saver.scr /s", os::RunMode::Saver, 0},
        {"C:\\My Savers\\x-mas.scr", os::RunMode::Saver, 0},
        {"C:\\My Savers\\Tindervale.scr", os::RunMode::Configure, 0},
        // A quote that never closes makes the whole text the program name.
        {"\"Tindervale.scr /s", os::RunMode::Configure, 0},
    };
    for (const Case& c : cases) {
        // Without this, a preview row that gives no number would see the one left by an earlier
        // row.
        gParentWindowNumber = 0;
        EXPECT_EQ(ParseCommandLine(c.commandLine), c.mode) << c.commandLine;
        EXPECT_EQ(gParentWindowNumber, c.window) << c.commandLine;
    }
}

TEST(ParseCommandLine, PreviewWithoutNumberKeepsTheOldValueConfigureClearsIt) {
    // Starts at 99 because from 0 a kept value and a cleared one would look the same. The order
    // matters too: /c has to find the 99 that /p left.
    gParentWindowNumber = 99;
    EXPECT_EQ(ParseCommandLine("\"a\" /p"), os::RunMode::Preview);
    EXPECT_EQ(gParentWindowNumber, 99);
    EXPECT_EQ(ParseCommandLine("\"a\" /c"), os::RunMode::Configure);
    EXPECT_EQ(gParentWindowNumber, 0);
}

TEST(ParseCommandLine, RebuiltFromArgvQuotesTheProgramName) {
    // The path holds slashes and a dash, signs that can start a switch, so the parse below also
    // shows that the quotes hide them.
    char name[] = "/opt/my-savers/Tindervale.scr";
    char p[] = "/p";
    char number[] = "4711";
    char* argv[] = {name, p, number};
    std::string text = CommandLineFromArgs(3, argv);
    EXPECT_EQ(text, "\"/opt/my-savers/Tindervale.scr\" /p 4711");
    gParentWindowNumber = 0;
    EXPECT_EQ(ParseCommandLine(text), os::RunMode::Preview);
    EXPECT_EQ(gParentWindowNumber, 4711);
    // A count of 1 takes only the program name from the same array, and a line with no switch
    // means Configure.
    EXPECT_EQ(ParseCommandLine(CommandLineFromArgs(1, argv)), os::RunMode::Configure);
}

}  // namespace
