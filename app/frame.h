#pragma once

#include "render/meshes.h"
#include "render/shader_program.h"
#include "render/textures.h"

struct GLFWwindow;

// The start of a frame: reads the clock into the frame clock, then flies the
// camera by the arrow keys held, with this frame's deltaTime.
void updateFrame(GLFWwindow* window);

// The frame's drawing: polygon mode, clear, uniforms, textures, camera
// matrices and the ten placements. Allocates nothing, opens nothing, prints
// nothing; presenting it is the caller's.
void drawFrame(const ShaderProgram& program, const QuadMesh& quad, const CubeMesh& cube,
               const SceneTextures& textures);
