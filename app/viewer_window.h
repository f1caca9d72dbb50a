#pragma once

struct GLFWwindow;

// The viewer's 800x600 window with an OpenGL 3.3 core-profile context, after
// glfwInit; every other window property keeps GLFW's default (or a hint the
// caller set). Null when no such context can be had.
GLFWwindow* createViewerWindow();
