/*
 * Checks how image files become GL textures: which files are taken or refused, which texels and
 * parameters result, and what GL state is left behind. Expected texels come from decoding the same
 * bytes with stb_image without a flip; the texture is then read back and its rows are compared in
 * reverse order. SceneTexturesRun builds the two scene textures in a scratch working directory,
 * while the loader tests pass paths directly. stb_image's flip setting and the GL bindings are
 * shared state, so a helper that turns the flip off has to turn it on again.
 */
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "app/viewer_settings.h"
#include "render/textures.h"
#include "support/image_files.h"
#include "support/scratch_files.h"
#include "support/stdout_capture.h"

namespace {

const std::string repo = KESTROVALIM_SOURCE_DIR;

struct TexelImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> texels; // top row first, as a file stores it
};

// What the file holds, decoded to the given channels without any flip.
TexelImage decodedFileContents(const std::string& bytes, int channels)
{
    // The flip setting is global to stb_image. It is off only for this decode and is then set to
    // true whatever it was before, because loadTexture is called again in later loop passes that
    // expect the flip.
    stbi_set_flip_vertically_on_load(false);
    TexelImage image;
    int fileChannels = 0;
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &image.width,
                                                  &image.height, &fileChannels, channels);
    stbi_set_flip_vertically_on_load(true);
    if (pixels != nullptr) {
        image.texels.assign(pixels, pixels + image.width * image.height * channels);
        stbi_image_free(pixels);
    }
    return image;
}

// Level 0 of the texture as the GL holds it, bottom row first.
TexelImage readTexture(GLuint texture, int channels)
{
    TexelImage image;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
    image.texels.resize(static_cast<size_t>(image.width * image.height * channels));
    if (!image.texels.empty()) {
        // Rows are stored without padding. At the default alignment of 4, a 13-pixel RGB row of 39
        // bytes would be stepped as 40, which would shift the rows and write past the end of
        // texels.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                      image.texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    return image;
}

// The texture must hold the file's rows upside down: its top row at t = 1.
void expectTextureHoldsFlipped(GLuint texture, const TexelImage& file, int channels)
{
    const TexelImage stored = readTexture(texture, channels);
    // The sizes are compared first, since the row iterators below stay inside both images only if
    // they agree. A fatal failure here returns from this helper, not from the calling test.
    ASSERT_EQ(stored.width, file.width);
    ASSERT_EQ(stored.height, file.height);
    const size_t row = static_cast<size_t>(file.width * channels);
    for (int y = 0; y < file.height; ++y) {
        const auto fileRow = file.texels.begin() + static_cast<long>(static_cast<size_t>(y) * row);
        const auto textureRow =
            stored.texels.begin() + static_cast<long>(static_cast<size_t>(file.height - 1 - y) * row);
        ASSERT_TRUE(std::equal(fileRow, fileRow + static_cast<long>(row), textureRow))
            << "file row " << y;
    }
}

GLint textureWidth(GLuint texture)
{
    // Starts at -1 so that a query that writes nothing can't pass for the width 0 of a texture
    // without an image.
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

// Rewrites packed pixels from one channel count to another: surplus channels are dropped and
// lacking ones get fill. From 3 to 4 with fill 255, {10, 20, 30} becomes {10, 20, 30, 255}; from 4
// to 3 the fourth value goes and fill is unused. The number of values must be a multiple of from.
std::vector<unsigned char> withFilter(const std::vector<unsigned char>& pixels, int from, int to,
                                      unsigned char fill)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i < pixels.size(); i += static_cast<size_t>(from)) {
        for (int c = 0; c < to; ++c) {
            out.push_back(c < from ? pixels[i + static_cast<size_t>(c)] : fill);
        }
    }
    return out;
}

// Builds the viewer's program and the scene textures in a scratch working
// directory holding the given images.
struct SceneTexturesRun {
    SceneTextures textures{};
    std::string output;
    GLuint program = 0;

    explicit SceneTexturesRun(bool firstImage, bool secondImage)
    {
        const std::string dir = makeScratchDir();
        mkdir((dir + "/resources").c_str(), 0755);
        if (firstImage) copyFile(repo + "/resources/image_icon1.jpg", dir + "/resources/image_icon1.jpg");
        if (secondImage) {
            copyFile(repo + "/resources/image_icon2_w_transparency.png",
                     dir + "/resources/image_icon2_w_transparency.png");
        }
        char cwd[4096];
        // The working directory belongs to the whole process, so it is saved here and restored at
        // the end. In between, relative image paths are looked up from the scratch directory.
        EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(chdir(dir.c_str()), 0);
        // Built before the capture starts, so that output holds only what createSceneTextures
        // prints.
        const ShaderProgram shaders((repo + "/Kestrovalim_Camera_shader.vs").c_str(),
                                    (repo + "/Kestrovalim_Camera_shader.fs").c_str());
        beginStdoutCapture();
        textures = createSceneTextures(shaders, texture1Path, texture2Path);
        output = endStdoutCapture();
        // Only the id is kept, as shaders ends with the constructor; the tests go on to query the
        // GL program through it.
        program = shaders.id;
        EXPECT_EQ(chdir(cwd), 0);
    }
};

} // namespace

TEST(SceneTextures, BothImagesLoadWithTheirParametersAndSamplers)
{
    const SceneTexturesRun run(true, true);
    EXPECT_EQ(run.output, "");
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), run.program) << "the program is left current";
    GLint unit = -1;
    glGetUniformiv(run.program, glGetUniformLocation(run.program, "texture1"), &unit);
    EXPECT_EQ(unit, 0);
    // A sampler is 0 after linking, so the 1 read here shows that the units were really set.
    glGetUniformiv(run.program, glGetUniformLocation(run.program, "texture2"), &unit);
    EXPECT_EQ(unit, 1);

    for (GLuint texture : {run.textures.texture1Id, run.textures.texture2Id}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        const struct {
            GLenum name;
            GLint value;
        } parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT}, {GL_TEXTURE_WRAP_T, GL_REPEAT},
                          {GL_TEXTURE_MIN_FILTER, GL_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR}};
        for (const auto& p : parameters) {
            GLint value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
            EXPECT_EQ(value, p.value) << "parameter " << p.name;
        }
        GLint format = 0, mipWidth = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, texture == run.textures.texture1Id ? GL_RGB : GL_RGBA);
        // Each level halves the width, so 512 reaches 1 at level 9 (512 >> 9). A chain that
        // stopped earlier would not give 1 there.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_WIDTH, &mipWidth);
        EXPECT_EQ(mipWidth, 1) << "a full mipmap chain of the 512-wide image";
    }
    expectTextureHoldsFlipped(run.textures.texture1Id,
                              decodedFileContents(readFile(repo + "/resources/image_icon1.jpg"), 3), 3);
    expectTextureHoldsFlipped(
        run.textures.texture2Id,
        decodedFileContents(readFile(repo + "/resources/image_icon2_w_transparency.png"), 4), 4);
}

TEST(SceneTextures, MissingImagesAreReportedInOrderAndLeaveEmptyTextures)
{
    const SceneTexturesRun both(false, false);
    EXPECT_EQ(both.output, "Failed to load texture 1\nFailed to load texture 2\n");
    EXPECT_NE(both.textures.texture1Id, both.textures.texture2Id);
    // glIsTexture is true only once a generated name has been bound, so a failed load must still
    // get that far. The width 0 below shows that no image was given to the texture.
    EXPECT_EQ(glIsTexture(both.textures.texture1Id), GL_TRUE);
    EXPECT_EQ(textureWidth(both.textures.texture1Id), 0);
    EXPECT_EQ(textureWidth(both.textures.texture2Id), 0);
    GLint unit = -1;
    glGetUniformiv(both.program, glGetUniformLocation(both.program, "texture2"), &unit);
    EXPECT_EQ(unit, 1) << "the samplers are set whatever became of the images";

    const SceneTexturesRun firstMissing(false, true);
    EXPECT_EQ(firstMissing.output, "Failed to load texture 1\n");
    EXPECT_EQ(textureWidth(firstMissing.textures.texture1Id), 0);
    EXPECT_EQ(textureWidth(firstMissing.textures.texture2Id), 512);
}

TEST(SceneTextures, BindingPutsThemOnUnitsZeroAndOneAndLeavesUnitOneActive)
{
    const SceneTexturesRun run(true, true);
    // Starts from a unit that is neither 0 nor 1, so the active unit found below must come from
    // bindSceneTextures.
    glActiveTexture(GL_TEXTURE3);
    bindSceneTextures(run.textures);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), run.textures.texture2Id);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), run.textures.texture1Id);
}

namespace {

// One row of the table that the loader test runs through. When loads is false, expected is not
// looked at, and the test wants the failure line and a texture without an image.
struct AwkwardFile {
    const char* what;
    int slot;                // 1: RGB JPEG slot, 2: RGBA PNG slot
    std::string bytes;       // the file's contents
    bool loads;
    std::vector<unsigned char> expected; // exact texels, top row first; empty: as decoded
};

std::vector<AwkwardFile> awkwardFiles()
{
    const std::string firstImage = readFile(repo + "/resources/image_icon1.jpg");
    // The odd widths give rows whose byte count as RGB is not a multiple of 4, such as 13 * 3 =
    // 39, so an upload at the default unpack alignment would misread them.
    const std::vector<unsigned char> grey = patternPixels(19, 7, 1);
    const std::vector<unsigned char> greyAlpha = patternPixels(9, 5, 2);
    const std::vector<unsigned char> rgb = patternPixels(13, 6, 3);
    const std::vector<unsigned char> indices = patternPixels(11, 3, 1);
    std::vector<unsigned char> palette;
    for (int i = 0; i < 256; ++i) {
        // Entry 100 is (100, 155, 44), as 300 wraps to 44 in a byte.
        palette.insert(palette.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                                       static_cast<unsigned char>(i * 3)});
    }
    std::vector<unsigned char> paletteTexels;
    for (unsigned char i : indices) {
        paletteTexels.insert(paletteTexels.end(), palette.begin() + 3 * i, palette.begin() + 3 * i + 3);
    }
    const std::vector<unsigned char> wide = patternPixels(6, 4, 8); // 16-bit RGBA, big-endian
    std::vector<unsigned char> wideTexels;
    // Each 16-bit sample is reduced to its high byte, which comes first: 0x12 0x34 becomes 0x12.
    for (size_t i = 0; i < wide.size(); i += 2) wideTexels.push_back(wide[i]);
    std::vector<unsigned char> greyAlphaTexels;
    for (size_t i = 0; i < greyAlpha.size(); i += 2) {
        greyAlphaTexels.insert(greyAlphaTexels.end(),
                               {greyAlpha[i], greyAlpha[i], greyAlpha[i], greyAlpha[i + 1]});
    }
    // One pixel past the GL's largest texture side, in either direction.
    GLint maxSide = 0;
    // Needs a current GL context. The limit varies between drivers, so the oversized images are
    // made to fit it; with the other side at 1 pixel they stay small.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const int pastMax = maxSide + 1;
    std::string noise;
    // The product wraps in unsigned arithmetic, which is well defined, so the bytes are the same
    // on every run.
    for (unsigned i = 0; i < 4096; ++i) noise += static_cast<char>((i * 2654435761u) >> 13);

    // JPEG is lossy, so those rows leave expected empty and are judged by the decoder's reading.
    // Content decides, not the file name: a PNG in the JPEG slot loads, while GIF and BMP are
    // refused. The 60000 x 60000 PNG claims 14.4 billion bytes of RGBA but carries the data of 2 x
    // 2 pixels.
    return {
        {"grey JPEG", 1, writeJpeg(19, 7, 1, grey), true, {}},
        {"RGB JPEG of width 301", 1, writeJpeg(301, 5, 3, patternPixels(301, 5, 3)), true, {}},
        {"RGB JPEG of width 1", 1, writeJpeg(1, 9, 3, patternPixels(1, 9, 3)), true, {}},
        {"progressive JPEG", 1, readFile(repo + "/tests/fixtures/progressive.jpg"), true, {}},
        {"RGB PNG named .jpg", 1, writePng(13, 6, 3, rgb), true, rgb},
        {"palette PNG", 1, encodePng(11, 3, 8, 3, indices, palette), true, paletteTexels},
        {"RGBA PNG in the RGB slot", 1, writePng(9, 5, 4, patternPixels(9, 5, 4)), true,
         withFilter(patternPixels(9, 5, 4), 4, 3, 0)},
        {"RGB PNG in the RGBA slot", 2, writePng(13, 6, 3, rgb), true, withFilter(rgb, 3, 4, 255)},
        {"grey-and-alpha PNG", 2, writePng(9, 5, 2, greyAlpha), true, greyAlphaTexels},
        {"16-bit RGBA PNG", 2, encodePng(6, 4, 16, 6, wide), true, wideTexels},
        {"RGB JPEG in the RGBA slot", 2, writeJpeg(13, 6, 3, rgb), true, {}},
        {"empty file", 1, "", false, {}},
        {"truncated JPEG", 1, firstImage.substr(0, firstImage.size() / 3), false, {}},
        {"JPEG cut inside its header", 1, firstImage.substr(0, 200), false, {}},
        {"random bytes", 2, noise, false, {}},
        {"GIF renamed", 2, tinyGif(), false, {}},
        {"BMP renamed", 1, writeBmp(4, 4, patternPixels(4, 4, 3)), false, {}},
        {"PNG claiming 60000 x 60000", 2, encodePng(60000, 60000, 8, 6, patternPixels(2, 2, 4)), false, {}},
        {"PNG claiming width 0", 2, encodePng(0, 4, 8, 6, {}), false, {}},
        {"PNG a pixel taller than a texture can be", 2,
         writePng(1, pastMax, 4, patternPixels(1, pastMax, 4)), false, {}},
        {"PNG a pixel wider than a texture can be", 2,
         writePng(pastMax, 1, 4, patternPixels(pastMax, 1, 4)), false, {}},
    };
}

} // namespace

TEST(LoadTexture, AwkwardFilesLoadWithTheRightTexelsOrAreRefusedWithTheirLine)
{
    // Set here because loadTexture is called directly, and the comparison expects the rows upside
    // down.
    stbi_set_flip_vertically_on_load(true);
    const std::string dir = makeScratchDir();
    for (const AwkwardFile& file : awkwardFiles()) {
        SCOPED_TRACE(file.what);
        const std::string path = dir + "/image." + (file.slot == 1 ? "jpg" : "png");
        writeFile(path, file.bytes);
        const int channels = file.slot == 1 ? 3 : 4;
        const std::string failure = "Failed to load texture " + std::to_string(file.slot);
        beginStdoutCapture();
        const GLuint texture =
            loadTexture(path.c_str(), file.slot == 1 ? GL_RGB : GL_RGBA, failure.c_str());
        const std::string output = endStdoutCapture();
        if (!file.loads) {
            EXPECT_EQ(output, failure + "\n");
            EXPECT_EQ(textureWidth(texture), 0) << "refused, not half-decoded";
            continue;
        }
        EXPECT_EQ(output, "");
        TexelImage expected = decodedFileContents(file.bytes, channels);
        ASSERT_FALSE(expected.texels.empty());
        // Where the texels are known in advance, the decoder is checked against them first, so the
        // comparison with the texture doesn't rest on stb_image alone.
        if (!file.expected.empty()) {
            ASSERT_EQ(expected.texels, file.expected) << "the decoder's reading of the file";
        }
        expectTextureHoldsFlipped(texture, expected, channels);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "the default unpack alignment is restored";
    }
}

TEST(LoadTexture, MissingFilesAndDirectoriesAreRefused)
{
    const std::string dir = makeScratchDir();
    // A directory can be opened on POSIX systems but not read like a file, so it is a different
    // case from a missing path.
    for (const std::string& path : {dir + "/no-such-image.jpg", dir}) {
        beginStdoutCapture();
        const GLuint texture = loadTexture(path.c_str(), GL_RGB, "Failed to load texture 1");
        EXPECT_EQ(endStdoutCapture(), "Failed to load texture 1\n") << path;
        EXPECT_EQ(textureWidth(texture), 0);
    }
}

TEST(ProjectImages, AreAnRgbJpegAndAnRgbaPngWithClearPartAndOpaqueAreas)
{
    int width = 0, height = 0, channels = 0;
    const std::string first = readFile(repo + "/resources/image_icon1.jpg");
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const unsigned char*>(first.data()),
                                      static_cast<int>(first.size()), &width, &height, &channels));
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(width % 4, 0) << "RGB rows stay 4-byte aligned";

    const TexelImage second =
        decodedFileContents(readFile(repo + "/resources/image_icon2_w_transparency.png"), 4);
    ASSERT_FALSE(second.texels.empty());
    bool clear = false, partial = false, opaque = false;
    // Index 3 with a step of 4 visits the alpha values alone. 0 counts as clear, 1 to 254 as
    // partial and 255 as opaque, and one pixel of each kind is enough.
    for (size_t i = 3; i < second.texels.size(); i += 4) {
        clear |= second.texels[i] == 0;
        partial |= second.texels[i] > 0 && second.texels[i] < 255;
        opaque |= second.texels[i] == 255;
    }
    EXPECT_TRUE(clear && partial && opaque);
}
