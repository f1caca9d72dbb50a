#pragma once

#include "render/meshes.h"
#include "render/shader_program.h"
#include "render/textures.h"

struct GLFWwindow;

// Everything one frame does before it is presented: clock, movement,
// polygon mode, clear, uniforms, textures, camera matrices and the ten
// placements. Allocates nothing, opens nothing, prints nothing.
void drawFrame(GLFWwindow* window, const ShaderProgram& program, const QuadMesh& quad,
               const CubeMesh& cube, const SceneTextures& textures);
