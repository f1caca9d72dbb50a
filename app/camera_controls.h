#pragma once

#include "app/app_state.h"

// The camera rules, free of GLFW so that they can run without a window.

constexpr float pitchLimit = 1.553f;  // a little under 89 degrees
constexpr float movementSpeed = 4.5f; // world units per second
constexpr float minFieldOfView = 1.0f;
constexpr float maxFieldOfView = 120.0f;

struct MovementKeys {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

// Mouse look: the cursor's motion since the last event turns yaw and pitch.
void turnCamera(CameraState& camera, double xpos, double ypos);
// Scroll zoom: positive yoffset narrows the field of view.
void zoomCamera(CameraState& camera, double yoffset);
// Arrow-key flight along front and sideways, deltaTime seconds' worth.
void moveCamera(CameraState& camera, float deltaTime, MovementKeys keys);
