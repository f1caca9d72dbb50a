#pragma once

#include "render/gl_api.h"

#include "render/shader_program.h"

// The two textures the shaders sample: texture1 on unit 0, texture2 on unit 1.
// Never deleted; they go with the GL context.
struct SceneTextures {
    GLuint texture1Id = 0;
    GLuint texture2Id = 0;
};

// Loads both images, the first into texture1Id as RGB and the second into
// texture2Id as RGBA (each reports its own failure), then points the
// samplers at units 0 and 1, leaving the program current.
SceneTextures createSceneTextures(const ShaderProgram& program, const char* texture1Path,
                                  const char* texture2Path);
// A new texture on the active unit, filled from the image at path as
// pixelFormat (GL_RGB or GL_RGBA); on failure prints failureMessage and
// leaves the texture without an image.
GLuint loadTexture(const char* path, GLenum pixelFormat, const char* failureMessage);
// Binds the two textures to units 0 and 1; leaves unit 1 active.
void bindSceneTextures(const SceneTextures& textures);
