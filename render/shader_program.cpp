#include "render/shader_program.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "render/regular_file.h"

namespace {

// A FIFO, a device or a directory named as a shader file, or a file of
// absurd size, fails the way a file that cannot be opened does.
void refuseUnreadable(const char* path)
{
    const std::string refusal = refusalOf(path, maxShaderSourceBytes);
    if (!refusal.empty()) {
        throw std::ios_base::failure(std::string(path) + ": " + refusal);
    }
}

// The file's text through its stream buffer, at most the bound: a file that
// grows past it while read is refused too.
void copyText(std::ifstream& file, std::stringstream& text)
{
    char chunk[4096];
    std::size_t total = 0;
    std::streamsize count = 0;
    while ((count = file.rdbuf()->sgetn(chunk, sizeof chunk)) > 0) {
        total += static_cast<std::size_t>(count);
        if (total > maxShaderSourceBytes) {
            throw std::ios_base::failure("shader source longer than " +
                                         std::to_string(maxShaderSourceBytes) + " bytes");
        }
        text.write(chunk, count);
    }
}

} // namespace

ShaderProgram::ShaderProgram(const char* vertexPath, const char* fragmentPath)
{
    std::string vertexSource;
    std::string fragmentSource;
    std::ifstream vertexFile;
    std::ifstream fragmentFile;
    vertexFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    fragmentFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    try {
        refuseUnreadable(vertexPath);
        vertexFile.open(vertexPath);
        refuseUnreadable(fragmentPath);
        fragmentFile.open(fragmentPath);
        // Copying through the buffer leaves the file streams' state alone at
        // end of file, so only a failed open or close raises.
        std::stringstream vertexStream;
        std::stringstream fragmentStream;
        copyText(vertexFile, vertexStream);
        copyText(fragmentFile, fragmentStream);
        vertexFile.close();
        fragmentFile.close();
        // Taken last, so a failure anywhere above leaves both sources empty.
        vertexSource = vertexStream.str();
        fragmentSource = fragmentStream.str();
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
