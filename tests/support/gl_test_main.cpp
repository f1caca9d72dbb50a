// Test main for the in-process GL tests: one hidden window with a current
// 3.3 core context for the whole run, on DISPLAY or on a private Xvfb.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/platform.h"
#include "support/gl_window.h"
#include "tools/xvfb_server.h"

namespace {

GLFWwindow* window = nullptr;

} // namespace

GLFWwindow* testWindow()
{
    return window;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    XvfbServer server{};
    if (std::getenv("DISPLAY") == nullptr) {
        server = startXvfb();
        setenv("DISPLAY", server.display.c_str(), 1);
    }
    if (!glfwInit()) {
        std::fprintf(stderr, "GLFW could not start: is an X server (Xvfb) reachable on DISPLAY?\n");
        return 1;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = createViewerWindow();
    if (window == nullptr) {
        std::fprintf(stderr, "No OpenGL 3.3 core context: is Mesa's llvmpipe installed?\n");
        return 1;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::fprintf(stderr, "The GL loader failed\n");
        return 1;
    }
    // Which driver answered, so that a run meant for one cannot pass on another.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("GL driver: %s, %s\n", renderer, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const char* asked = std::getenv("GALLIUM_DRIVER");
    if (asked != nullptr && std::string(renderer).rfind(asked, 0) != 0) {
        std::fprintf(stderr, "GALLIUM_DRIVER asks for %s, but %s answered\n", asked, renderer);
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    glfwTerminate();
    stopXvfb(server);
    return result;
}
