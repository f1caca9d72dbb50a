#include "render/shader_program.h"

#include "io/output_line.h"
#include "io/regular_file.h"
#include "io/stream_failure.h"

namespace {

// Far beyond any GLSL a driver would compile.
constexpr std::size_t maxShaderSourceBytes = 16u << 20;

// The file's whole text into source, or false with the failure's words: a
// file that cannot be opened fails as a file stream fails to open it; a
// FIFO, a device, a directory or a file of absurd size fails with the same
// kind of failure, naming the file.
bool readShaderSource(const char* path, std::string& source, std::string& failure)
{
    const FileContents file = readRegularFile(path, maxShaderSourceBytes);
    if (!file.opened) {
        failure = openFailureWords(path);
        return false;
    }
    if (!file.refusal.empty()) {
        failure = streamFailureWords(std::string(path) + ": " + file.refusal);
        return false;
    }
    source.assign(file.bytes.begin(), file.bytes.end());
    return true;
}

} // namespace

ShaderProgram::ShaderProgram(const char* vertexPath, const char* fragmentPath)
{
    // Both taken only when both are read: a failure leaves both empty.
    std::string vertexSource;
    std::string fragmentSource;
    std::string failure;
    if (!readShaderSource(vertexPath, vertexSource, failure) ||
        !readShaderSource(fragmentPath, fragmentSource, failure)) {
        vertexSource.clear();
        fragmentSource.clear();
        printLine("ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " + failure);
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
    printLine(std::string(isProgram ? "ERROR::PROGRAM_LINKING_ERROR of type: "
                                    : "ERROR::SHADER_COMPILATION_ERROR of type: ") +
              kind + "\n" + infoLog + "\n -- --------------------------------------------------- -- ");
}
