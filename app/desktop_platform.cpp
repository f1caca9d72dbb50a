#include "app/platform.h"

#include "app/input.h"
#include "app/viewer_settings.h"

GLFWwindow* createViewerWindow()
{
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
#ifdef __APPLE__
    // Apple's OpenGL gives a 3.3 core context only to a forward-compatible request.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#endif
    return glfwCreateWindow(windowWidth, windowHeight, windowTitle, nullptr, nullptr);
}

GLFWcursorposfun viewerCursorHandler()
{
    return onCursorPos;
}

GLFWscrollfun viewerScrollHandler()
{
    return onScroll;
}

// The polygon mode draws the wireframe: nothing to make or delete.
void createWireframeEdges(const QuadMesh& /*quad*/, const CubeMesh& /*cube*/) {}
void deleteWireframeEdges() {}

void showWireframe(bool held)
{
    glPolygonMode(GL_FRONT_AND_BACK, held ? GL_LINE : GL_FILL);
}

void drawMesh(GLuint /*vertexArray*/, GLsizei indexCount)
{
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}
