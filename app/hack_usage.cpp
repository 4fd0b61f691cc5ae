// What --help and --version print, and the short form a wrong command line gets.
#include "app/app.h"

#ifndef TINDERVALE_VERSION
#define TINDERVALE_VERSION "unknown"
#endif

std::string VersionText() { return std::string("tindervale ") + TINDERVALE_VERSION + "\n"; }

std::string HackUsage(bool full) {
    std::string text =
        "usage: tindervale [-root | -window | -window-id ID] [option...]\n"
        "       tindervale /s | /c | /p ID   (the saver, its settings dialog, the preview)\n";
    if (!full) return text + "tindervale --help lists every option.\n";
    text += "\nOptions (one dash or two):\n";
    for (const HackOptionInfo& info : HackOptionTable()) {
        if (info.help.empty()) continue;  // a second name, shown in its first name's line
        std::string left = "  " + std::string(info.name);
        if (info.takesValue) left += " " + std::string(info.value);
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        text += left + std::string(info.help) + "\n";
    }
    text +=
        "\nOptions not given keep the stored settings (see the settings dialog, tindervale /c).\n"
        "With XSCREENSAVER_WINDOW set, -root and a command line without a target draw into that\n"
        "window.\n";
    return text;
}
