#pragma once

#include <cstdint>

#include "render/gl_api.h"

// The geometry of the two meshes, uploaded once at start-up. Every vertex
// carries a position (attribute 0), a colour (1) and a texture coordinate (2).

// Quad: one buffer per attribute; vertex k is entry k of each table.
extern const float quadPositions[4 * 3];
extern const float quadColours[4 * 3];
extern const float quadTexCoords[4 * 2];
extern const std::uint32_t quadIndices[6];

// Cube: 24 interleaved vertices of x, y, z, r, g, b, u, v; four per face.
extern const float cubeVertices[24 * 8];
extern const std::uint32_t cubeIndices[36];

// The quad keeps each attribute in a buffer of its own.
struct QuadMesh {
    GLuint vertexArray = 0;
    GLuint positionBuffer = 0;
    GLuint colourBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint indexBuffer = 0;
};

// The cube keeps its attributes interleaved in one buffer.
struct CubeMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
};

// Each leaves no vertex array bound; the vertex array records its index buffer.
QuadMesh createQuadMesh();
CubeMesh createCubeMesh();
// Deletes every object of both meshes, one call each; needs the context.
void deleteMeshes(const QuadMesh& quad, const CubeMesh& cube);
