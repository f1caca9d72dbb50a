#include "render/meshes.h"

#include <cstdint>

#include "render/mesh_tables.h"

namespace {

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
    glBufferData(GL_ARRAY_BUFFER, sizeof quadPositions, quadPositions, GL_STATIC_DRAW);
    floatAttribute(0, 3, 3 * sizeof(float), 0);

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
    const GLsizei stride = 8 * sizeof(float);
    floatAttribute(0, 3, stride, 0);
    floatAttribute(1, 3, stride, 3 * sizeof(float));
    floatAttribute(2, 2, stride, 6 * sizeof(float));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cube.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof cubeIndices, cubeIndices, GL_STATIC_DRAW);

    glBindVertexArray(0);
    return cube;
}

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
