// A saver run for tools and benchmarks: the saver's own load sequence and frames in a hidden
// window of the current X display, on a clock of its own that steps exactly 1/55 s per frame.
// It switches no display mode, hides no cursor and leaves the gamma alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShotSession {
    int width = 1024, height = 768;
    bool overlay = false;
    uint32_t renderScalePercent = 100;  // the 3D passes' share of the frame's width and height
};

// Opens the window, runs the load sequence and makes camera path `camera` current with the
// fade-in over. False (with a message in `error`) when there is no display, no GL or no
// such camera path.
bool OpenShotSession(const ShotSession& session, int camera, std::string& error);
// Draws `frames` frames without keeping them, then one more whose picture is returned as RGBA
// rows, top row first.
std::vector<uint8_t> RenderShotFrames(long frames);
// Draws one frame, nothing kept.
void RenderShotFrame();
void CloseShotSession();
