// The platform's floor: the viewer's window and context, a loop that only
// clears and swaps. Escape closes it.
#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/viewer_settings.h"
#include "app/platform.h"

namespace {

// Bears the same Escape rule as the viewer, so the bench driver can end both programs with one
// key.
void closeOnEscape(GLFWwindow* window, int key, int, int action, int)
{
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

} // namespace

// Follows the viewer's start-up but makes no shaders, meshes or textures. The depth test, the
// clear and the swap match the viewer's, so what a viewer frame costs beyond this loop comes from
// its updating and drawing.
int main()
{
    if (!glfwInit()) {
        return -1;
    }
    GLFWwindow* window = createViewerWindow();
    if (window == nullptr) {
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        return -1;
    }
    glEnable(GL_DEPTH_TEST);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glfwSetKeyCallback(window, closeOnEscape);
    while (!glfwWindowShouldClose(window)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
    glfwTerminate();
    return 0;
}
