/*
 * Passes GLFW events to the rules for the module-level toggles and camera. The handlers act as
 * events arrive; applyMovementKeys samples the arrow keys once a frame and scales the flight by
 * frameClock.deltaTime.
 */
#include "app/input_handlers.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/module_state.h"
#include "app/camera_controls.h"
#include "app/key_toggles.h"

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/)
{
    // applyKey returns true only for a press of Escape; other keys end at the toggles.
    if (applyKey(toggles, key, action)) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

void onCursorPos(GLFWwindow* /*window*/, double xpos, double ypos)
{
    turnCamera(camera, xpos, ypos);
}

void onScroll(GLFWwindow* /*window*/, double /*xoffset*/, double yoffset)
{
    zoomCamera(camera, yoffset);
}

void applyMovementKeys(GLFWwindow* window)
{
    MovementKeys keys;
    keys.up = glfwGetKey(window, GLFW_KEY_UP) == GLFW_PRESS;
    keys.down = glfwGetKey(window, GLFW_KEY_DOWN) == GLFW_PRESS;
    keys.left = glfwGetKey(window, GLFW_KEY_LEFT) == GLFW_PRESS;
    keys.right = glfwGetKey(window, GLFW_KEY_RIGHT) == GLFW_PRESS;
    moveCamera(camera, frameClock.deltaTime, keys);
}
