#pragma once

#include "app/viewer_settings.h"
#include "math/vec3.h"

// The state the frame loop and the input handlers share, with its initial
// values; the camera's fixed rates and limits are with the other settings.

struct CameraState {
    Vec3 position{0.0f, 0.0f, 3.0f};
    Vec3 front{0.0f, 0.0f, -1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float yaw = 4.712f;   // radians; with pitch 0 this looks along -z
    float pitch = 0.0f;   // radians, held within +-pitchLimit
    float fieldOfView = 45.0f;  // degrees, held within [1, 120]
    float lastCursorX = 400.0f; // the window's centre
    float lastCursorY = 300.0f;
    bool firstCursorEvent = true;
};

struct AppToggles {
    bool wireframeHeld = false;
    int showCubes = 0;      // 0 draws quads, 1 cubes
    int renderingType = 1;  // 1, 2 or 3, read by the shaders
};

struct FrameClock {
    float deltaTime = 0.0f;
    float lastFrameTime = 0.0f;
};

// The one instance of each record, shared by the frame loop and the GLFW
// handlers on the main thread; initialised before main runs, never reset.
struct AppState {
    CameraState camera;
    AppToggles toggles;
    FrameClock frameClock;
};
extern AppState app;
