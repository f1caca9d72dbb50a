/*
 * Takes one Viewer through start-up, its frames and shutdown. startViewer must make the context
 * current before the loader runs, and the loader must succeed before the first GL call;
 * runViewerFrame then draws from the record it filled. Input delivered by the poll at a frame's
 * end shows in the next frame.
 */
#include "app/viewer.h"

#include "render/gl_api.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/frame.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/viewer_settings.h"
#include "io/output_line.h"

bool startViewer(Viewer& viewer)
{
    if (!glfwInit()) {
        return false;
    }
    viewer.window = createViewerWindow();
    if (viewer.window == nullptr) {
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(viewer.window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        printLine("Failed to initialize GLAD");
        return false;
    }
    glEnable(GL_DEPTH_TEST);
    // The loader has read the version, so it is there.
    printLine(reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    createViewerGraphics(viewer);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glfwSetInputMode(viewer.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(viewer.window, onKey);
    glfwSetCursorPosCallback(viewer.window, viewerCursorHandler());
    glfwSetScrollCallback(viewer.window, viewerScrollHandler());
    return true;
}

void createViewerGraphics(Viewer& viewer)
{
    // emplace replaces a program already held, so this can run again after a lost context; the
    // textures below need the new one.
    const ShaderProgram& program = viewer.program.emplace(vertexShaderPath, fragmentShaderPath);
    viewer.quad = createQuadMesh();
    viewer.cube = createCubeMesh();
    createWireframeEdges(viewer.quad, viewer.cube);
    viewer.textures = createSceneTextures(program, texture1Path, texture2Path);
}

void runViewerFrame(Viewer& viewer)
{
    updateFrame(viewer.window);
    drawFrame(*viewer.program, viewer.quad, viewer.cube, viewer.textures);
    glfwSwapBuffers(viewer.window);
    glfwPollEvents();
}

void stopViewer(Viewer& viewer)
{
    // The GL objects go first, while their context still exists: glfwTerminate destroys it.
    deleteWireframeEdges();
    deleteMeshes(viewer.quad, viewer.cube);
    glfwTerminate();
    viewer.window = nullptr;
}
