#pragma once

struct GLFWwindow;

// The hidden 800x600 window with a current OpenGL 3.3 core context that the
// in-process GL tests share; opened once by the test main.
GLFWwindow* testWindow();
