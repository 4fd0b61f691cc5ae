// Drawing into a host's window is still to come on Windows: no host window can be opened.
#include "platform/platform.h"

bool OpenHostWindow(Renderer&, unsigned long) { return false; }
bool CreateOwnHostWindow(Renderer&, const WindowPlace&, const char*) { return false; }
bool CreateHostGlContext(Renderer&) { return false; }
void PumpHostWindow(Renderer&) {}
void SetWindowGammaExponent(double) {}
void SwapHostWindow(Renderer&) {}
bool HostWindowGone(Renderer&) { return false; }
void CloseHostWindow(Renderer& renderer) { renderer.hostWindow = 0; }
