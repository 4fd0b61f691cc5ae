/*
 * Defines the shared renderer state; every frame pass starts out null.
 */
#include "platform/platform.h"

Renderer gRenderer;
uint8_t gTransitionPending = 0;
float gTransitionAlpha = 0;
FramePasses gFramePasses;
