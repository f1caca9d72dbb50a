#pragma once

#include "app/app_state.h"

// The one instance of each record, shared by the frame loop and the GLFW
// handlers on the main thread; initialised before main runs, never reset.
extern CameraState camera;
extern AppToggles toggles;
extern FrameClock frameClock;
