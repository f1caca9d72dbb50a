#pragma once

#include <cstdint>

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
