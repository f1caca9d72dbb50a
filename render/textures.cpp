/*
 * Loads two images into GL textures and points the shader's samplers at their units. The row order
 * must be set before the first decode. Loading binds both textures on the same unit in turn, so
 * bindSceneTextures has to run before drawing to put each on its own.
 */
#include "render/textures.h"

#include "image/decode_image.h"
#include "io/output_line.h"

SceneTextures createSceneTextures(const ShaderProgram& program, const char* texture1Path,
                                  const char* texture2Path)
{
    // Files store their top row first; GL wants the bottom row first.
    setDecodedImagesBottomRowFirst(true);
    SceneTextures textures{};
    textures.texture1Id = loadTexture(texture1Path, GL_RGB, "Failed to load texture 1");
    textures.texture2Id = loadTexture(texture2Path, GL_RGBA, "Failed to load texture 2");
    // setInt writes to the program in use, so the program must be made current first.
    program.use();
    program.setInt("texture1", 0);
    program.setInt("texture2", 1);
    return textures;
}

GLuint loadTexture(const char* path, GLenum pixelFormat, const char* failureMessage)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // Has to match the bytes per pixel that pixelFormat tells GL to read.
    const int channels = pixelFormat == GL_RGBA ? 4 : 3;
    const DecodedImage image = decodeImageFile(path, channels, maxSide);
    if (image.pixels != nullptr) {
        // Rows are tightly packed; RGB rows of any width are not 4-byte aligned.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(pixelFormat), image.width, image.height,
                     0, pixelFormat, GL_UNSIGNED_BYTE, image.pixels.get());
        // Back to GL's default, under which a 3-pixel RGB row of 9 bytes would be stepped over as
        // 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        // The texture name is still returned, so a non-zero id does not tell the caller that the
        // image loaded.
        printLine(failureMessage);
    }
    return texture;
}

void bindSceneTextures(const SceneTextures& textures)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.texture1Id);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.texture2Id);
}
