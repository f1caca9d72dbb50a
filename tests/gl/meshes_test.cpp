/*
 * Checks the quad and cube tables and the GL objects built from them. The MeshTables tests need no
 * GL context: they compare the tables with literal values and work out winding and face planes
 * from the vertices. The Meshes tests need a current context; they create meshes, read layout and
 * buffer contents back from the driver, and delete them again. The layout check expects no vertex
 * array to be bound when it starts and leaves none bound, so the tests can follow one another.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "math/vec3.h"
#include "render/meshes.h"

namespace {

// Starts at -1, so a query that fails and writes nothing cannot pass for 0, which means none is
// bound.
GLint vertexArrayBinding()
{
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    return bound;
}

// What one attribute should look like in a vertex array, with stride and offset in bytes. The
// buffer is listed per attribute because GL records it that way.
struct AttributeLayout {
    GLuint location;
    GLuint buffer;
    GLint components;
    GLint stride;
    std::uintptr_t offset;
};

// Reads the layout back from the bound vertex array, as the driver holds it.
void expectAttribute(const AttributeLayout& expected)
{
    SCOPED_TRACE(testing::Message() << "attribute " << expected.location);
    // On a GL error the value stays -1, which none of the expectations below accept.
    const auto query = [&](GLenum what) {
        GLint value = -1;
        glGetVertexAttribiv(expected.location, what, &value);
        return value;
    };
    EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_SIZE), expected.components);
    EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
    EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_STRIDE), expected.stride);
    EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), static_cast<GLint>(expected.buffer));
    // GL hands the offset back as a pointer, though with a buffer bound it is only a byte count,
    // such as 12 for the cube's colour. It is turned back into an integer to compare.
    void* pointer = nullptr;
    glGetVertexAttribPointerv(expected.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), expected.offset);
}

// The vertex array as the driver records it: three float attributes, no
// others enabled, and the index buffer; no vertex array is left bound.
void expectVertexArray(GLuint vertexArray, const AttributeLayout (&attributes)[3], GLuint indexBuffer)
{
    // Has to come before the bind below, as it checks the state the create function left behind.
    EXPECT_EQ(vertexArrayBinding(), 0) << "no vertex array bound after creation";
    glBindVertexArray(vertexArray);
    for (const AttributeLayout& attribute : attributes) {
        expectAttribute(attribute);
    }
    // GL guarantees at least 16 attribute locations, so 3 to 15 can be queried on any driver.
    for (GLuint location = 3; location < 16; ++location) {
        GLint enabled = -1;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << "attribute " << location;
    }
    GLint elements = 0;
    // This binding is part of the vertex array's state, so it must be read while the array is
    // still bound.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(elements, static_cast<GLint>(indexBuffer));
    glBindVertexArray(0);
}

// The buffer's size, usage and bytes, read back from the driver.
template <typename T, std::size_t N>
void expectBufferHolds(GLuint buffer, const T (&table)[N])
{
    // The copy-read target is used because binding to it changes neither the vertex array nor the
    // array buffer binding.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint size = 0;
    GLint usage = 0;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_USAGE, &usage);
    // The size must match before the read below, since asking for a range past the buffer's end is
    // a GL error. As table is a reference to an array, sizeof gives the whole table, 24 bytes for
    // quadIndices.
    ASSERT_EQ(size, static_cast<GLint>(sizeof table));
    EXPECT_EQ(usage, GL_STATIC_DRAW);
    std::vector<unsigned char> bytes(sizeof table);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(sizeof table), bytes.data());
    EXPECT_EQ(std::memcmp(bytes.data(), table, sizeof table), 0);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
}

// A cube vertex is 8 floats with the position first, so vertex 5 starts at element 40. Valid for
// vertices 0 to 23.
Vec3 cubeCorner(int vertex)
{
    const float* v = &cubeVertices[8 * vertex];
    return {v[0], v[1], v[2]};
}

Vec3 minus(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

TEST(MeshTables, QuadIsTheStatedSquare)
{
    const float positions[4 * 3] = {0.5f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, -0.5f, 0.0f, -0.5f, 0.5f, 0.0f};
    const float colours[4 * 3] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    const float texCoords[4 * 2] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const std::uint32_t indices[6] = {0, 1, 3, 1, 2, 3};
    // Comparing bytes is stricter than comparing floats: -0.0 in place of 0.0 would fail.
    EXPECT_EQ(std::memcmp(quadPositions, positions, sizeof positions), 0);
    EXPECT_EQ(std::memcmp(quadColours, colours, sizeof colours), 0);
    EXPECT_EQ(std::memcmp(quadTexCoords, texCoords, sizeof texCoords), 0);
    EXPECT_EQ(std::memcmp(quadIndices, indices, sizeof indices), 0);
    // Both triangles run clockwise seen from +z.
    for (int t = 0; t < 2; ++t) {
        // Corner i of triangle t, found through the index table, so the winding is that of the
        // triangles as drawn.
        const auto p = [&](int i) {
            const std::uint32_t v = quadIndices[3 * t + i];
            return Vec3{quadPositions[3 * v], quadPositions[3 * v + 1], 0.0f};
        };
        // A negative z of the cross product means clockwise. For triangle 0, corners 0, 1 and 3,
        // the edges are (0, -1) and (-1, 0), so z = 0 x 0 - (-1) x (-1) = -1.
        EXPECT_LT(vec3Cross(minus(p(1), p(0)), minus(p(2), p(0))).z, 0.0f) << "triangle " << t;
    }
}

TEST(MeshTables, CubeIsTheStatedTwentyFourVertices)
{
    // Positions of corners 0 to 3 of the front, back, left, right, top and
    // bottom faces; colour and texture coordinate by corner alone.
    const float positions[24][3] = {
        {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},   {-0.5f, 0.5f, 0.5f},
        {0.5f, -0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
        {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, -0.5f},
        {0.5f, -0.5f, 0.5f},   {0.5f, -0.5f, -0.5f},  {0.5f, 0.5f, -0.5f},  {0.5f, 0.5f, 0.5f},
        {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},    {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f},
        {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f}};
    const float corners[4][5] = {{0.193f, 0.760f, 0.562f, 0.0f, 1.0f},
                                 {0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
                                 {0.563f, 0.373f, 0.070f, 1.0f, 0.0f},
                                 {0.439f, 0.992f, 0.698f, 0.0f, 0.0f}};
    for (int v = 0; v < 24; ++v) {
        float expected[8];
        std::memcpy(expected, positions[v], sizeof positions[v]);
        // Colour and texture coordinate fill elements 3 to 7. Vertex 6, corner 2 of the back face,
        // takes row 6 % 4 = 2.
        std::memcpy(expected + 3, corners[v % 4], sizeof corners[v % 4]);
        EXPECT_EQ(std::memcmp(&cubeVertices[8 * v], expected, sizeof expected), 0) << "vertex " << v;
    }
}

TEST(MeshTables, CubeFacesAreOutwardCounterClockwiseWithSharedCornerAttributes)
{
    // front, back, left, right, top, bottom: the axis and sign of each face.
    const Vec3 outward[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(testing::Message() << "face " << f);
        for (int k = 0; k < 4; ++k) {
            // Corner k of face f is vertex 4f + k. Corner 2 of the right face, f = 3, is vertex 14
            // at (0.5, 0.5, -0.5), whose dot product with (1, 0, 0) is 0.5.
            const Vec3 p = cubeCorner(4 * f + k);
            EXPECT_EQ(vec3Dot(p, outward[f]), 0.5f) << "corner " << k << " off the face plane";
            for (int a = 3; a < 8; ++a) {
                EXPECT_EQ(cubeVertices[8 * (4 * f + k) + a], cubeVertices[8 * k + a])
                    << "corner " << k << " element " << a << " differs from the front face's";
            }
        }
        for (int t = 0; t < 2; ++t) {
            // Each face has six indices, three for each triangle, so the second triangle of face 2
            // starts at element 15.
            const std::uint32_t* tri = &cubeIndices[6 * f + 3 * t];
            const Vec3 p0 = cubeCorner(static_cast<int>(tri[0]));
            const Vec3 normal = vec3Cross(minus(cubeCorner(static_cast<int>(tri[1])), p0),
                                          minus(cubeCorner(static_cast<int>(tri[2])), p0));
            // Counter-clockwise corners give a normal that points away from the cube. On the front
            // face the first triangle has edges (1, 0, 0) and (1, 1, 0), whose cross product is
            // (0, 0, 1).
            EXPECT_GT(vec3Dot(normal, outward[f]), 0.0f) << "triangle " << t;
        }
    }
    const std::array<std::uint32_t, 6> pattern = {0, 1, 2, 0, 2, 3};
    for (std::size_t i = 0; i < 36; ++i) {
        // Face i / 6 starts at vertex 4 x (i / 6). Index 20 belongs to face 3 at place 2, so it is
        // 12 + 2 = 14.
        EXPECT_EQ(cubeIndices[i], 4u * static_cast<std::uint32_t>(i / 6) + pattern[i % 6]);
    }
    // v falls from the first two corners to the last two.
    EXPECT_EQ(cubeVertices[7], 1.0f);
    EXPECT_EQ(cubeVertices[8 + 7], 1.0f);
    EXPECT_EQ(cubeVertices[16 + 7], 0.0f);
    EXPECT_EQ(cubeVertices[24 + 7], 0.0f);
}

TEST(Meshes, QuadVertexArrayHoldsThreeSeparateBuffersAndItsIndices)
{
    const QuadMesh quad = createQuadMesh();
    // Each buffer holds one tightly packed attribute, so the offsets are 0 and the strides are
    // just three or two floats.
    expectVertexArray(quad.vertexArray,
                      {{0, quad.positionBuffer, 3, 12, 0},
                       {1, quad.colourBuffer, 3, 12, 0},
                       {2, quad.texCoordBuffer, 2, 8, 0}},
                      quad.indexBuffer);

    expectBufferHolds(quad.positionBuffer, quadPositions);
    expectBufferHolds(quad.colourBuffer, quadColours);
    expectBufferHolds(quad.texCoordBuffer, quadTexCoords);
    expectBufferHolds(quad.indexBuffer, quadIndices);
    // deleteMeshes takes both meshes, so a cube is made only to be deleted with the quad.
    deleteMeshes(quad, createCubeMesh());
}

TEST(Meshes, CubeVertexArrayInterleavesOneBuffer)
{
    const CubeMesh cube = createCubeMesh();
    // All three rows name the same buffer; only the offsets tell the attributes apart.
    expectVertexArray(cube.vertexArray,
                      {{0, cube.vertexBuffer, 3, 32, 0},
                       {1, cube.vertexBuffer, 3, 32, 12},
                       {2, cube.vertexBuffer, 2, 32, 24}},
                      cube.indexBuffer);

    expectBufferHolds(cube.vertexBuffer, cubeVertices);
    expectBufferHolds(cube.indexBuffer, cubeIndices);
    deleteMeshes(createQuadMesh(), cube);
}

TEST(Meshes, DeleteMeshesReleasesEveryObject)
{
    const QuadMesh quad = createQuadMesh();
    const CubeMesh cube = createCubeMesh();
    deleteMeshes(quad, cube);
    // The const structs keep the old names, so GL can be asked about them after the deletion. It
    // answers GL_FALSE for a name that no longer belongs to an object.
    EXPECT_EQ(glIsVertexArray(quad.vertexArray), GL_FALSE);
    EXPECT_EQ(glIsVertexArray(cube.vertexArray), GL_FALSE);
    for (GLuint buffer : {quad.positionBuffer, quad.colourBuffer, quad.texCoordBuffer,
                          quad.indexBuffer, cube.vertexBuffer, cube.indexBuffer}) {
        EXPECT_EQ(glIsBuffer(buffer), GL_FALSE) << "buffer " << buffer;
    }
}
