// The viewer's own shader files, drawn: each rendering type's texels against
// what it is stated to show, and each vertex where the matrices put it.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>

#include "math/mat4.h"
#include "render/meshes.h"
#include "render/shader_program.h"

namespace {

const std::string repo = KESTROVALIM_SOURCE_DIR;
constexpr int side = 64; // the target's pixels a side

struct Rgba {
    int r, g, b, a;
};

// 2 x 2 images, each texel its own colour; bottom row first, as GL takes
// them. texel[row][column].
const unsigned char firstImage[2][2][3] = {{{200, 30, 60}, {20, 180, 90}}, {{90, 60, 240}, {250, 220, 10}}};
const unsigned char secondImage[2][2][4] = {{{10, 250, 130, 0}, {240, 20, 200, 64}},
                                            {{70, 140, 30, 191}, {120, 10, 250, 255}}};

// A framebuffer of side x side, the quad's program and two textures of
// nearest texels on units 0 and 1.
class RenderingTypes : public testing::Test {
protected:
    void SetUp() override
    {
        program.emplace((repo + "/Kestrovalim_Camera_shader.vs").c_str(),
                        (repo + "/Kestrovalim_Camera_shader.fs").c_str());
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, side, side);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, side, side);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, side, side);
        glGenTextures(2, textures);
        upload(GL_TEXTURE0, textures[0], GL_RGB, firstImage);
        upload(GL_TEXTURE1, textures[1], GL_RGBA, secondImage);
        quad = createQuadMesh();
        program->use();
        program->setInt("texture1", 0);
        program->setInt("texture2", 1);
    }

    void TearDown() override
    {
        deleteMeshes(quad, CubeMesh{});
        glDeleteTextures(2, textures);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, renderbuffers);
        glDeleteFramebuffers(1, &framebuffer);
        glViewport(0, 0, 800, 600);
    }

    static void upload(GLenum unit, GLuint texture, GLenum format, const void* texels)
    {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 2, 2, 0, format, GL_UNSIGNED_BYTE, texels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // The quad drawn with these matrices (row-major) and rendering type, on
    // black; the target's pixels, bottom row first.
    std::vector<unsigned char> drawn(int renderingType, const Mat4& model, const Mat4& view, const Mat4& projection)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program->use();
        program->setInt("renderingType", renderingType);
        program->setMat4(program->uniformLocation("model"), model);
        program->setMat4(program->uniformLocation("view"), view);
        program->setMat4(program->uniformLocation("projection"), projection);
        glBindVertexArray(quad.vertexArray);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        std::vector<unsigned char> pixels(side * side * 4);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::optional<ShaderProgram> program;
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {};
    GLuint textures[2] = {};
    QuadMesh quad;
};

Mat4 scaled(float x, float y)
{
    Mat4 m = mat4Identity();
    m.m[0] = x;
    m.m[5] = y;
    return m;
}

Rgba pixelAt(const std::vector<unsigned char>& pixels, int x, int y)
{
    const unsigned char* p = &pixels[static_cast<size_t>((y * side + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// The quad's vertex colour at a point of it, (u, v) from its bottom-left
// corner (0, 0) to its top-right one (1, 1): the stated colours of its
// corners, top right red, bottom right green, bottom left blue, top left
// yellow, interpolated over the triangle (0, 1, 3) or (1, 2, 3) that holds
// the point.
Rgba vertexColourAt(double u, double v)
{
    double r = 0, g = 0, b = 0;
    if (u + v >= 1.0) { // top right, bottom right, top left
        const double topRight = u + v - 1.0, bottomRight = 1.0 - v, topLeft = 1.0 - u;
        r = topRight + topLeft;
        g = bottomRight + topLeft;
        b = 0;
    } else { // bottom right, bottom left, top left
        const double bottomRight = u, bottomLeft = 1.0 - u - v, topLeft = v;
        r = topLeft;
        g = bottomRight + topLeft;
        b = bottomLeft;
    }
    return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
            static_cast<int>(std::lround(b * 255)), 255};
}

void expectNear(const Rgba& actual, const Rgba& expected, const std::string& where)
{
    EXPECT_NEAR(actual.r, expected.r, 3) << where;
    EXPECT_NEAR(actual.g, expected.g, 3) << where;
    EXPECT_NEAR(actual.b, expected.b, 3) << where;
    EXPECT_EQ(actual.a, expected.a) << where;
}

// The pixels at the centres of the four quarters and near the four corners.
const struct {
    int x, y;
} samples[] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}, {2, 2}, {61, 2}, {2, 61}, {61, 61}, {40, 21}};

} // namespace

TEST_F(RenderingTypes, EachTypeShowsWhatItIsStatedTo)
{
    // The quad scaled to fill the target. Its texture coordinates run from
    // (0, 0) at the bottom left to (1, 1) at the top right, so each quarter
    // shows one texel of each image: column by x, row by y.
    const Mat4 fill = scaled(2.0f, 2.0f);
    const std::vector<unsigned char> mixed = drawn(1, fill, mat4Identity(), mat4Identity());
    const std::vector<unsigned char> colours = drawn(2, fill, mat4Identity(), mat4Identity());
    const std::vector<unsigned char> tinted = drawn(3, fill, mat4Identity(), mat4Identity());
    for (const auto& s : samples) {
        const std::string where = "pixel (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
        const int column = s.x < side / 2 ? 0 : 1;
        const int row = s.y < side / 2 ? 0 : 1;
        const unsigned char* first = firstImage[row][column];
        const unsigned char* second = secondImage[row][column];
        const double alpha = second[3] / 255.0;
        // 1: the second image over the first, by the second's alpha.
        const auto over = [&](int k) { return static_cast<int>(std::lround(first[k] * (1 - alpha) + second[k] * alpha)); };
        expectNear(pixelAt(mixed, s.x, s.y), {over(0), over(1), over(2), 255}, "type 1, " + where);
        // 2: the vertex colours alone.
        const Rgba colour = vertexColourAt((s.x + 0.5) / side, (s.y + 0.5) / side);
        expectNear(pixelAt(colours, s.x, s.y), colour, "type 2, " + where);
        // 3: the vertex colours times the first image.
        const auto times = [&](int value, int k) { return static_cast<int>(std::lround(value * first[k] / 255.0)); };
        expectNear(pixelAt(tinted, s.x, s.y), {times(colour.r, 0), times(colour.g, 1), times(colour.b, 2), 255},
                   "type 3, " + where);
    }
}

TEST_F(RenderingTypes, EachVertexIsPlacedByProjectionTimesViewTimesModel)
{
    // model scales x by 2, view moves 0.5 right, projection halves x: each
    // corner lands at x' = 0.5 (2x + 0.5) = x + 0.25, so the quad covers
    // -0.25 to 0.75, pixels 24 to 55 of 64. Any other order of the three
    // puts it elsewhere.
    Mat4 view = mat4Identity();
    view.m[3] = 0.5f;
    const std::vector<unsigned char> pixels = drawn(2, scaled(2.0f, 2.0f), view, scaled(0.5f, 1.0f));
    const struct {
        int column;
        bool covered;
    } columns[] = {{20, false}, {23, false}, {25, true}, {40, true}, {54, true}, {57, false}, {62, false}};
    for (const auto& c : columns) {
        EXPECT_EQ(pixelAt(pixels, c.column, 32).a, c.covered ? 255 : 0) << "column " << c.column;
    }
}
