#pragma once

struct GLFWwindow;

// The three GLFW handlers, installed at start-up; thin wrappers around the
// camera and key rules acting on the shared module-level state.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void onCursorPos(GLFWwindow* window, double xpos, double ypos);
void onScroll(GLFWwindow* window, double xoffset, double yoffset);

// Called once per frame, after the clock update: flies the camera by the
// arrow keys GLFW recorded during the previous poll.
void applyMovementKeys(GLFWwindow* window);
