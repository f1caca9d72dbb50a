#pragma once

#include "app/app_state.h"

// The camera rules, free of GLFW so that they can run without a window.

// The arrow keys held this frame: forward and back along front, and sideways.
struct MovementKeys {
    bool forward = false;
    bool back = false;
    bool left = false;
    bool right = false;
};

// Mouse look: the cursor's motion since the last event turns yaw and pitch.
void turnCamera(CameraState& camera, double xpos, double ypos);
// Scroll zoom: positive yoffset narrows the field of view.
void zoomCamera(CameraState& camera, double yoffset);
// Arrow-key flight along front and sideways, deltaTime seconds' worth.
void moveCamera(CameraState& camera, float deltaTime, MovementKeys keys);
