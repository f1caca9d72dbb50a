/*
 * Turns a key event into a change of the toggles passed in and tells the caller whether to close
 * the window, without touching the window itself.
 */
#include "app/key_toggles.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

bool applyKey(AppToggles& toggles, int key, int action)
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
            // Presses run 1, 2, 3 and back to 1, as 4 is caught here.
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
