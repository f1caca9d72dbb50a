#pragma once

#include <optional>

#include "render/meshes.h"
#include "render/shader_program.h"
#include "render/textures.h"

struct GLFWwindow;

// Everything the viewer makes at start-up and holds for the whole run. The
// program is made once the context exists; the program and the textures go
// with the context when GLFW shuts down.
struct Viewer {
    GLFWwindow* window = nullptr;
    std::optional<ShaderProgram> program;
    QuadMesh quad;
    CubeMesh cube;
    SceneTextures textures;
};

// Start-up: GLFW, the window and its context, the loader, the depth test,
// the GL version line, the program, the meshes, the textures, the clear
// colour, the captured cursor and the three handlers. False when GLFW, the
// window or the loader cannot be brought up: the caller then ends with -1
// (GLFW already terminated when the window failed; after the loader's
// failure line nothing more is called). Shader and image failures are
// printed and start-up goes on.
bool startViewer(Viewer& viewer);

// The GL objects the frames draw with: the program, the meshes (and the
// platform's wireframe edges) and the textures, each failure printed. Part
// of start-up; the browser calls it again when a lost context comes back.
void createViewerGraphics(Viewer& viewer);

// One frame: the clock and the arrow keys, the drawing, the swap, and the
// poll in which GLFW calls the handlers.
void runViewerFrame(Viewer& viewer);

// Shutdown: deletes the meshes and terminates GLFW, which takes the window,
// its context, the program and the textures along.
void stopViewer(Viewer& viewer);
