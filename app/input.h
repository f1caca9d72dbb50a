#pragma once

#include "app/app_state.h"

struct GLFWwindow;

// The key table: looks at the key first and runs at most one rule. Only the
// exact press and release actions match, so key repeats change nothing.
// Returns true when the key asks the window to close.
bool applyKeyRequestsClose(AppToggles& toggles, int key, int action);

// The three GLFW handlers, installed at start-up; thin wrappers around the
// camera and key rules acting on the shared module-level state.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void onCursorPos(GLFWwindow* window, double xpos, double ypos);
void onScroll(GLFWwindow* window, double xoffset, double yoffset);

// Called once per frame, after the clock update: flies the camera by the
// arrow keys GLFW recorded during the previous poll.
void applyMovementKeys(GLFWwindow* window);
