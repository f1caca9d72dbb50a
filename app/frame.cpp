/*
 * Advances and draws one frame from the shared app state. updateFrame measures the time since its
 * previous call and moves the camera with it; drawFrame then turns the camera and the toggles into
 * uniforms and hands the meshes to drawPlacements. Calling updateFrame first makes the drawing
 * show the position just reached.
 */
#include "app/frame.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app_state.h"
#include "app/input.h"
#include "app/platform.h"
#include "math/mat4.h"
#include "render/placements.h"

namespace {

void updateFrameClock(FrameClock& clock, float now)
{
    // lastFrameTime starts at 0, so the first deltaTime is the whole reading of GLFW's clock,
    // which starts at glfwInit.
    clock.deltaTime = now - clock.lastFrameTime;
    clock.lastFrameTime = now;
}

} // namespace

void updateFrame(GLFWwindow* window)
{
    // The clock goes first because applyMovementKeys reads deltaTime from it.
    updateFrameClock(app.frameClock, static_cast<float>(glfwGetTime()));
    applyMovementKeys(window);
}

void drawFrame(const ShaderProgram& program, const QuadMesh& quad, const CubeMesh& cube,
               const SceneTextures& textures)
{
    showWireframe(app.toggles.wireframeHeld);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    program.use();
    program.setInt("renderingType", app.toggles.renderingType);
    bindSceneTextures(textures);

    // The projection keeps the window's first 4:3 shape whatever its size now.
    const Mat4 view = mat4LookAt(app.camera.position, app.camera.front, app.camera.up);
    const Mat4 projection = mat4Perspective(app.camera.fieldOfView);
    const GLint modelLocation = program.uniformLocation("model");
    const GLint viewLocation = program.uniformLocation("view");
    const GLint projectionLocation = program.uniformLocation("projection");
    program.setMat4(viewLocation, view);
    program.setMat4(projectionLocation, projection);

    // The copies spin by GLFW's clock, and each is drawn as the platform draws a mesh.
    drawPlacements(program, modelLocation, quad, cube, app.toggles.showCubes, {glfwGetTime, drawMesh});
}
