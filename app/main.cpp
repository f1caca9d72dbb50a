// Kestrovalim Camera: ten spinning quads or cubes seen through a fly camera.
#include <cstdio>
#include <iostream>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/frame.h"
#include "app/input.h"
#include "app/standard_streams.h"
#include "app/viewer_settings.h"
#include "app/viewer_window.h"
#include "render/meshes.h"
#include "render/shader_program.h"
#include "render/textures.h"

int main()
{
    openMissingStandardStreams();
    ignoreBrokenPipes();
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
        std::cout << "Failed to initialize GLAD" << std::endl;
        return -1;
    }
    glEnable(GL_DEPTH_TEST);
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    // At once, so that a reader through a pipe sees it while the viewer runs.
    std::fflush(stdout);

    const ShaderProgram program(vertexShaderPath, fragmentShaderPath);
    const QuadMesh quad = createQuadMesh();
    const CubeMesh cube = createCubeMesh();
    const SceneTextures textures = createSceneTextures(program);

    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(window, onKey);
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetScrollCallback(window, onScroll);

    while (!glfwWindowShouldClose(window)) {
        updateFrame(window);
        drawFrame(program, quad, cube, textures);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    deleteMeshes(quad, cube);
    glfwTerminate();
    return 0;
}
