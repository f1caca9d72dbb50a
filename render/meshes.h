#pragma once

#include <glad/gl.h>

// The quad keeps each attribute in a buffer of its own.
struct QuadMesh {
    GLuint vertexArray;
    GLuint positionBuffer;
    GLuint colourBuffer;
    GLuint texCoordBuffer;
    GLuint indexBuffer;
};

// The cube keeps its attributes interleaved in one buffer.
struct CubeMesh {
    GLuint vertexArray;
    GLuint vertexBuffer;
    GLuint indexBuffer;
};

// Each leaves no vertex array bound; the vertex array records its index buffer.
QuadMesh createQuadMesh();
CubeMesh createCubeMesh();
// Deletes every object of both meshes, one call each; needs the context.
void deleteMeshes(const QuadMesh& quad, const CubeMesh& cube);
