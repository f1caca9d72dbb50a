#pragma once

#include <glad/gl.h>

#include "render/meshes.h"
#include "render/shader_program.h"

// Draws the ten placements of the quad (showCubes 0) or the cube (any other
// value), each after uploading its own model matrix to modelLocation. The
// program must be current. The chosen vertex array is left bound.
void drawPlacements(const ShaderProgram& program, GLint modelLocation, const QuadMesh& quad,
                    const CubeMesh& cube, int showCubes);
