/*
 * Carries GLFW input into the shared app state. Key, cursor and scroll events change the toggles
 * or the camera as they arrive, while the arrow keys are sampled once a frame so that holding them
 * gives steady motion. applyKeyRequestsClose works on the toggles it is given and leaves the
 * closing to onKey.
 */
#include "app/input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app_state.h"
#include "app/camera_rules.h"

bool applyKeyRequestsClose(AppToggles& toggles, int key, int action)
{
    switch (key) {
    case GLFW_KEY_ESCAPE:
        return action == GLFW_PRESS;
    case GLFW_KEY_P:
        if (action == GLFW_PRESS) {
            toggles.wireframeHeld = true;
        } else if (action == GLFW_RELEASE) {
            toggles.wireframeHeld = false;
        }
        return false;
    case GLFW_KEY_R:
        if (action == GLFW_PRESS) {
            toggles.renderingType = toggles.renderingType + 1;
            // A press at 3 gives 4, which goes back to 1, so the value stays within 1 to 3.
            if (toggles.renderingType > 3) {
                toggles.renderingType = 1;
            }
        }
        return false;
    case GLFW_KEY_S:
        if (action == GLFW_PRESS) {
            toggles.showCubes = (toggles.showCubes + 1) % 2;
        }
        return false;
    default:
        return false;
    }
}

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/)
{
    if (applyKeyRequestsClose(app.toggles, key, action)) {
        // This only sets a flag: the loop in main tests it after the current frame has returned.
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

void onCursorPos(GLFWwindow* /*window*/, double xpos, double ypos)
{
    turnCamera(app.camera, xpos, ypos);
}

void onScroll(GLFWwindow* /*window*/, double /*xoffset*/, double yoffset)
{
    zoomCamera(app.camera, yoffset);
}

void applyMovementKeys(GLFWwindow* window)
{
    MovementKeys keys;
    keys.forward = glfwGetKey(window, GLFW_KEY_UP) == GLFW_PRESS;
    keys.back = glfwGetKey(window, GLFW_KEY_DOWN) == GLFW_PRESS;
    keys.left = glfwGetKey(window, GLFW_KEY_LEFT) == GLFW_PRESS;
    keys.right = glfwGetKey(window, GLFW_KEY_RIGHT) == GLFW_PRESS;
    moveCamera(app.camera, app.frameClock.deltaTime, keys);
}
