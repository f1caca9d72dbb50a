#pragma once

struct GLFWwindow;

// A key event (by X keysym name, "Up") delivered to the window as the X
// server would deliver it, so that GLFW's own key state, the one glfwGetKey
// reads, follows it at the next poll; the window need not be shown.
void sendKeyToWindow(GLFWwindow* window, const char* keyName, bool press);
