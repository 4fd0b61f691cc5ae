// The hack mode is for the X desktop's screensaver daemons: on Windows the command line is
// the screensaver switches alone.
#include "app/app.h"

HackOptions ParseHackOptions(const std::vector<std::string_view>&, const char*) { return {}; }
std::string HackUsage(bool) { return {}; }
int RunHack(const HackOptions&) { return 1; }
std::string VersionText() { return {}; }  // the version is the file's version resource
