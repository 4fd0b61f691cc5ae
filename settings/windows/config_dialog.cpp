// The settings dialog of the Windows build is still to come: the Configure mode reports
// that it has no dialog, and the entry point ends it as on a machine without a display.
#include "settings/settings.h"

bool RunConfigurationDialog() { return false; }
