/*
 * Builds an X key event by hand and sends it over GLFW's own connection; the key name becomes a
 * keysym and then a keycode of the server's keyboard map, since events carry keycodes.
 */
#include "support/window_key_events.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

void sendKeyToWindow(GLFWwindow* window, const char* keyName, bool press)
{
    Display* display = glfwGetX11Display();
    XKeyEvent event{};
    event.type = press ? KeyPress : KeyRelease;
    event.display = display;
    event.window = glfwGetX11Window(window);
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
    event.same_screen = True;
    XSendEvent(display, event.window, True, press ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
    XSync(display, False);
}
