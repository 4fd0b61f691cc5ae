// The preview inside the Display Properties window is still to come on Windows: like a
// host window that cannot be drawn into, it ends at once.
#include "app/app.h"

void RunPreview() { os::gRunMode = os::RunMode::Quit; }
