#include "render/shader_program.h"

#include <fstream>
#include <iostream>
#include <utility>

#include "io/regular_file.h"

namespace {

// Far beyond any GLSL a driver would compile.
constexpr std::size_t maxShaderSourceBytes = 16u << 20;

// The file's whole text. A file that cannot be opened fails through a file
// stream, in the stream's own words; a FIFO, a device, a directory or a file
// of absurd size fails with the same kind of failure, naming the file.
std::string shaderSource(const char* path)
{
    const FileContents file = readRegularFile(path, maxShaderSourceBytes);
    if (!file.opened) {
        std::ifstream stream;
        stream.exceptions(std::ifstream::failbit | std::ifstream::badbit);
        stream.open(path);
        throw std::ios_base::failure(std::string(path) + ": cannot be opened");
    }
    if (!file.refusal.empty()) {
        throw std::ios_base::failure(std::string(path) + ": " + file.refusal);
    }
    return std::string(file.bytes.begin(), file.bytes.end());
}

} // namespace

ShaderProgram::ShaderProgram(const char* vertexPath, const char* fragmentPath)
{
    std::string vertexSource;
    std::string fragmentSource;
    try {
        // Both taken only when both are read: a failure leaves both empty.
        std::string vertexRead = shaderSource(vertexPath);
        fragmentSource = shaderSource(fragmentPath);
        vertexSource = std::move(vertexRead);
    } catch (std::ios_base::failure& failure) {
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << failure.what() << std::endl;
    }

    const char* vertexText = vertexSource.c_str();
    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vertexShader, 1, &vertexText, nullptr);
    glCompileShader(vertexShader);
    reportStatus(vertexShader, "VERTEX");

    const char* fragmentText = fragmentSource.c_str();
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragmentShader, 1, &fragmentText, nullptr);
    glCompileShader(fragmentShader);
    reportStatus(fragmentShader, "FRAGMENT");

    id = glCreateProgram();
    glAttachShader(id, vertexShader);
    glAttachShader(id, fragmentShader);
    glLinkProgram(id);
    reportStatus(id, "PROGRAM");

    // Still attached, so the GL keeps them for as long as the program lives.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
}

void ShaderProgram::use() const
{
    glUseProgram(id);
}

void ShaderProgram::setInt(const char* name, GLint value) const
{
    glUniform1i(glGetUniformLocation(id, name), value);
}

GLint ShaderProgram::uniformLocation(const char* name) const
{
    return glGetUniformLocation(id, name);
}

void ShaderProgram::setMat4(GLint location, const Mat4& matrix) const
{
    glUniformMatrix4fv(location, 1, GL_TRUE, matrix.m);
}

void ShaderProgram::reportStatus(GLuint object, std::string kind)
{
    const bool isProgram = kind == "PROGRAM";
    // Zeroed so that a query the GL refuses reads as a failure with an empty
    // log rather than as whatever the stack held.
    GLint success = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
    } else {
        glGetShaderiv(object, GL_COMPILE_STATUS, &success);
    }
    if (success != 0) {
        return;
    }
    GLchar infoLog[1024] = {};
    if (isProgram) {
        glGetProgramInfoLog(object, 1024, nullptr, infoLog);
    } else {
        glGetShaderInfoLog(object, 1024, nullptr, infoLog);
    }
    std::cout << (isProgram ? "ERROR::PROGRAM_LINKING_ERROR of type: "
                            : "ERROR::SHADER_COMPILATION_ERROR of type: ")
              << kind << "\n"
              << infoLog << "\n -- --------------------------------------------------- -- " << std::endl;
}
