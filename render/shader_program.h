#pragma once

#include <string>

#include "render/gl_api.h"

#include "math/mat4.h"

// The one GL program, built from a vertex and a fragment source file.
// Failures are printed and construction goes on: id always names a program
// object, linked or not. The program is never deleted here; it goes with
// the GL context.
class ShaderProgram {
public:
    GLuint id = 0;

    ShaderProgram(const char* vertexPath, const char* fragmentPath);

    void use() const;
    // Looks the location up anew at every call; nothing is cached.
    void setInt(const char* name, GLint value) const;
    GLint uniformLocation(const char* name) const;
    // One row-major matrix, uploaded with the transpose flag set.
    void setMat4(GLint location, const Mat4& matrix) const;

    // Prints the compile report of a shader, or the link report when kind
    // is exactly "PROGRAM"; prints nothing on success.
    static void reportStatus(GLuint object, std::string kind);
};
