/*
 * Holds the vertex and index tables of a quad and a cube and uploads them to GL. Each create
 * function generates names, binds the vertex array, then fills the buffers and describes the
 * attributes while it is bound, so a later draw needs only that vertex array for its geometry. The
 * caller keeps the returned names and hands them to deleteMeshes while the context is still
 * current.
 */
#include "render/meshes.h"

#include <cstdint>

// Corners go top right, bottom right, bottom left, top left; the colour, texture coordinate and
// index tables rely on this order.
const float quadPositions[4 * 3] = {
     0.5f,  0.5f, 0.0f,
     0.5f, -0.5f, 0.0f,
    -0.5f, -0.5f, 0.0f,
    -0.5f,  0.5f, 0.0f,
};

// Red, green, blue and yellow corners.
const float quadColours[4 * 3] = {
    1.0f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.0f,
    0.0f, 0.0f, 1.0f,
    1.0f, 1.0f, 0.0f,
};

// u grows with x and v with y.
const float quadTexCoords[4 * 2] = {
    1.0f, 1.0f,
    1.0f, 0.0f,
    0.0f, 0.0f,
    0.0f, 1.0f,
};

// The triangles share the diagonal from corner 1 to corner 3. Seen from +z both run clockwise, the
// reverse of the cube's faces, which matters if face culling is enabled.
const std::uint32_t quadIndices[6] = {
    0, 1, 3,
    1, 2, 3,
};

// Corners run counter-clockwise seen from outside; colour and texture
// coordinate depend on the corner alone, and v falls from the first two
// corners to the last two.
const float cubeVertices[24 * 8] = {
    // front (z = +0.5)
    -0.5f, -0.5f,  0.5f,  0.193f, 0.760f, 0.562f,  0.0f, 1.0f,
     0.5f, -0.5f,  0.5f,  0.031f, 0.274f, 0.019f,  1.0f, 1.0f,
     0.5f,  0.5f,  0.5f,  0.563f, 0.373f, 0.070f,  1.0f, 0.0f,
    -0.5f,  0.5f,  0.5f,  0.439f, 0.992f, 0.698f,  0.0f, 0.0f,
    // back (z = -0.5)
     0.5f, -0.5f, -0.5f,  0.193f, 0.760f, 0.562f,  0.0f, 1.0f,
    -0.5f, -0.5f, -0.5f,  0.031f, 0.274f, 0.019f,  1.0f, 1.0f,
    -0.5f,  0.5f, -0.5f,  0.563f, 0.373f, 0.070f,  1.0f, 0.0f,
     0.5f,  0.5f, -0.5f,  0.439f, 0.992f, 0.698f,  0.0f, 0.0f,
    // left (x = -0.5)
    -0.5f, -0.5f, -0.5f,  0.193f, 0.760f, 0.562f,  0.0f, 1.0f,
    -0.5f, -0.5f,  0.5f,  0.031f, 0.274f, 0.019f,  1.0f, 1.0f,
    -0.5f,  0.5f,  0.5f,  0.563f, 0.373f, 0.070f,  1.0f, 0.0f,
    -0.5f,  0.5f, -0.5f,  0.439f, 0.992f, 0.698f,  0.0f, 0.0f,
    // right (x = +0.5)
     0.5f, -0.5f,  0.5f,  0.193f, 0.760f, 0.562f,  0.0f, 1.0f,
     0.5f, -0.5f, -0.5f,  0.031f, 0.274f, 0.019f,  1.0f, 1.0f,
     0.5f,  0.5f, -0.5f,  0.563f, 0.373f, 0.070f,  1.0f, 0.0f,
     0.5f,  0.5f,  0.5f,  0.439f, 0.992f, 0.698f,  0.0f, 0.0f,
    // top (y = +0.5)
    -0.5f,  0.5f,  0.5f,  0.193f, 0.760f, 0.562f,  0.0f, 1.0f,
     0.5f,  0.5f,  0.5f,  0.031f, 0.274f, 0.019f,  1.0f, 1.0f,
     0.5f,  0.5f, -0.5f,  0.563f, 0.373f, 0.070f,  1.0f, 0.0f,
    -0.5f,  0.5f, -0.5f,  0.439f, 0.992f, 0.698f,  0.0f, 0.0f,
    // bottom (y = -0.5)
    -0.5f, -0.5f, -0.5f,  0.193f, 0.760f, 0.562f,  0.0f, 1.0f,
     0.5f, -0.5f, -0.5f,  0.031f, 0.274f, 0.019f,  1.0f, 1.0f,
     0.5f, -0.5f,  0.5f,  0.563f, 0.373f, 0.070f,  1.0f, 0.0f,
    -0.5f, -0.5f,  0.5f,  0.439f, 0.992f, 0.698f,  0.0f, 0.0f,
};

// Face n takes vertices 4n to 4n + 3, split between its first and third corners: face 3, the right
// one, gives 12, 13, 14 and 12, 14, 15. Six faces of six indices make the 36 that a draw asks for.
const std::uint32_t cubeIndices[36] = {
    0, 1, 2, 0, 2, 3,
    4, 5, 6, 4, 6, 7,
    8, 9, 10, 8, 10, 11,
    12, 13, 14, 12, 14, 15,
    16, 17, 18, 16, 18, 19,
    20, 21, 22, 20, 22, 23,
};

namespace {

// GL ties the attribute to the buffer bound to GL_ARRAY_BUFFER at this call and stores that in the
// bound vertex array, so both must be bound first. stride and offset count bytes.
void floatAttribute(GLuint location, GLint components, GLsizei stride, std::uintptr_t offset)
{
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glEnableVertexAttribArray(location);
}

} // namespace

QuadMesh createQuadMesh()
{
    QuadMesh quad{};
    glGenVertexArrays(1, &quad.vertexArray);
    glGenBuffers(1, &quad.positionBuffer);
    glGenBuffers(1, &quad.colourBuffer);
    glGenBuffers(1, &quad.texCoordBuffer);
    glGenBuffers(1, &quad.indexBuffer);
    glBindVertexArray(quad.vertexArray);

    glBindBuffer(GL_ARRAY_BUFFER, quad.positionBuffer);
    // sizeof sees the whole array, 12 floats or 48 bytes; a pointer in its place would give only
    // the pointer's size.
    glBufferData(GL_ARRAY_BUFFER, sizeof quadPositions, quadPositions, GL_STATIC_DRAW);
    floatAttribute(0, 3, 3 * sizeof(float), 0);

    // Rebinding leaves attribute 0 on the position buffer, which it took when it was described.
    glBindBuffer(GL_ARRAY_BUFFER, quad.colourBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadColours, quadColours, GL_STATIC_DRAW);
    floatAttribute(1, 3, 3 * sizeof(float), 0);

    glBindBuffer(GL_ARRAY_BUFFER, quad.texCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadTexCoords, quadTexCoords, GL_STATIC_DRAW);
    floatAttribute(2, 2, 2 * sizeof(float), 0);

    // Bound while the vertex array is, so the vertex array records it; the
    // binding is never cleared before the vertex array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);

    // Unbound so that later index buffer bindings cannot replace the one recorded for this mesh.
    glBindVertexArray(0);
    return quad;
}

CubeMesh createCubeMesh()
{
    CubeMesh cube{};
    glGenVertexArrays(1, &cube.vertexArray);
    glGenBuffers(1, &cube.vertexBuffer);
    glGenBuffers(1, &cube.indexBuffer);
    glBindVertexArray(cube.vertexArray);

    glBindBuffer(GL_ARRAY_BUFFER, cube.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof cubeVertices, cubeVertices, GL_STATIC_DRAW);
    // One vertex is 32 bytes: position at byte 0, colour at 12, texture coordinate at 24.
    const GLsizei stride = 8 * sizeof(float);
    floatAttribute(0, 3, stride, 0);
    floatAttribute(1, 3, stride, 3 * sizeof(float));
    floatAttribute(2, 2, stride, 6 * sizeof(float));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cube.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof cubeIndices, cubeIndices, GL_STATIC_DRAW);

    glBindVertexArray(0);
    return cube;
}

// GL skips a name of 0, so a mesh that was never created may be passed. The structs keep their old
// names, so neither mesh may be drawn afterwards.
void deleteMeshes(const QuadMesh& quad, const CubeMesh& cube)
{
    glDeleteVertexArrays(1, &quad.vertexArray);
    glDeleteBuffers(1, &quad.positionBuffer);
    glDeleteBuffers(1, &quad.colourBuffer);
    glDeleteBuffers(1, &quad.texCoordBuffer);
    glDeleteBuffers(1, &quad.indexBuffer);
    glDeleteVertexArrays(1, &cube.vertexArray);
    glDeleteBuffers(1, &cube.vertexBuffer);
    glDeleteBuffers(1, &cube.indexBuffer);
}
