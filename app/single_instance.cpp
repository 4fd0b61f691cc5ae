#include "app/app.h"

void CheckSingleInstance() {
    // The running copy is itself in the list, so a second match means another copy.
    int count = 0;
    for (const std::string& name : os::ListProcessNames()) {
        if (name != kExecutableName) continue;
        ++count;
        os::LogLine("gi gi");
        if (count > 1) os::ExitProcess(0);
    }
}
