#pragma once

#include "render/gl_api.h"

#include "math/mat4.h"
#include "math/vec3.h"
#include "render/meshes.h"
#include "render/shader_program.h"

constexpr unsigned placementCount = 10;

// Where each copy stands and the axis it spins about, read by placement number.
extern const Vec3 instancePositions[placementCount];
// Close to unit length but not exactly; used as stored.
extern const Vec3 instanceAxes[placementCount];

// T(position) * R(clock + i * 20 degrees, axis): one radian per second of
// the clock, each copy 20 degrees ahead of the one before it.
Mat4 placementModel(unsigned i, float clock);

// What drawing the placements takes from its caller: the clock the copies
// spin by, in seconds, read once per placement; and the draw of the bound
// mesh's indexCount indices, once per placement.
struct PlacementDrawing {
    double (*readClock)() = nullptr;
    void (*drawMesh)(GLuint vertexArray, GLsizei indexCount) = nullptr;
};

// Draws the ten placements of the quad (showCubes 0) or the cube (any other
// value), each after uploading its own model matrix to modelLocation. The
// program must be current. The chosen vertex array is left bound.
void drawPlacements(const ShaderProgram& program, GLint modelLocation, const QuadMesh& quad,
                    const CubeMesh& cube, int showCubes, PlacementDrawing drawing);
