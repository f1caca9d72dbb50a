/*
 * Places ten spinning copies of a mesh: placementModel turns a placement number and a clock
 * reading into a model matrix, and drawPlacements uploads it and draws, once per copy. The clock
 * and the draw call are function pointers supplied by the caller, and both must be non-null.
 */
#include "render/placements.h"

#include "math/rounded_to_float.h"

const Vec3 instancePositions[placementCount] = {
    {0.0f, 0.0f, 0.0f},
    {2.0f, 5.0f, -15.0f},
    {-1.5f, -2.2f, -2.5f},
    {-3.8f, -2.0f, -12.3f},
    {2.4f, -0.4f, -3.5f},
    {-1.7f, 3.0f, -7.5f},
    {1.3f, -2.0f, -2.5f},
    {1.5f, 2.0f, -2.5f},
    {1.5f, 0.2f, -1.5f},
    {-1.3f, 1.0f, -1.5f},
};

const Vec3 instanceAxes[placementCount] = {
    {-0.618f, 0.471f, 0.630f},
    {0.061f, -0.979f, 0.193f},
    {-0.061f, 0.988f, -0.141f},
    {0.849f, -0.328f, 0.413f},
    {0.201f, 0.933f, 0.298f},
    {-0.488f, 0.859f, -0.154f},
    {-0.439f, -0.570f, -0.695f},
    {-0.157f, 0.793f, -0.589f},
    {0.424f, 0.727f, 0.541f},
    {-0.461f, 0.384f, 0.800f},
};

Mat4 placementModel(unsigned i, float clock)
{
    // In radians: placement 9 is 180 degrees, about 3.14, ahead of placement 0.
    const float phase = (static_cast<float>(i) * 20.0f) * degreesToRadians;
    const float angle = clock + phase;
    // Rotating first spins the copy about its own origin; translating first would swing it around
    // the world's origin instead.
    const Mat4 rotation = mat4Rotate(angle, instanceAxes[i], mat4Identity());
    return mat4Translate(instancePositions[i], rotation);
}

void drawPlacements(const ShaderProgram& program, GLint modelLocation, const QuadMesh& quad,
                    const CubeMesh& cube, int showCubes, PlacementDrawing drawing)
{
    GLuint vertexArray = quad.vertexArray;
    GLsizei indexCount = 6;
    if (showCubes != 0) {
        vertexArray = cube.vertexArray;
        indexCount = 36;
    }
    glBindVertexArray(vertexArray);
    for (unsigned i = 0; i < placementCount; ++i) {
        // Read per placement, so each sees a slightly later time than the last.
        const float t = static_cast<float>(drawing.readClock());
        // Uploaded before the draw, which uses the uniform's value at that moment.
        program.setMat4(modelLocation, placementModel(i, t));
        drawing.drawMesh(vertexArray, indexCount);
    }
}
