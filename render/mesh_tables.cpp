#include "render/mesh_tables.h"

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

const std::uint32_t cubeIndices[36] = {
    0, 1, 2, 0, 2, 3,
    4, 5, 6, 4, 6, 7,
    8, 9, 10, 8, 10, 11,
    12, 13, 14, 12, 14, 15,
    16, 17, 18, 16, 18, 19,
    20, 21, 22, 20, 22, 23,
};
