// Windows itself puts the display mode of a full-screen change back when the program that
// made it ends, however it ends, and the gamma ramp is the device's own: there is nothing a
// separate guard process would have to restore.
#include "platform/platform.h"

void StartDisplayGuard() {}
void DisplayGuardDone(char) {}
void StopDisplayGuard() {}
