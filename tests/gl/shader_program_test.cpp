/*
 * Builds ShaderProgram objects from files written to a scratch directory and compares what
 * construction prints, character for character, with reports put together here. Compile and link
 * logs differ from driver to driver, so the expected text comes from compiling and linking the
 * same sources a second time with direct GL calls and wrapping the logs in the report format. File
 * failures, empty files, broken stages, failed links and size limits go through the fixture's
 * build function, which captures the output. The last two tests call the status report and the
 * uniform setters directly. All of it needs a current GL context.
 */
#include <string>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "render/shader_program.h"
#include "support/scratch_files.h"
#include "support/stdout_capture.h"

namespace {

const std::string readFailure = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
// Starts with a line break of its own, so a log that already ends in one is followed by an empty
// line's worth of space.
const std::string trailer = "\n -- --------------------------------------------------- -- \n";

// The vertex stage's output matches the fragment stage's input in name and type, which the link
// requires.
const char* goodVertex = R"(#version 330 core
layout (location = 0) in vec3 aPosition;
out vec3 colour;
void main() { colour = aPosition; gl_Position = vec4(aPosition, 1.0); }
)";
const char* goodFragment = R"(#version 330 core
in vec3 colour;
out vec4 fragColour;
uniform int renderingType;
void main() { fragColour = vec4(colour * float(renderingType), 1.0); }
)";
// Uses nothing that belongs to one stage only, so it can serve as a broken vertex or fragment
// shader.
const char* brokenStage = "#version 330 core\nvoid main() { undeclaredThing = 1; }\n";
// Compiles, but has no main for the link to find.
const char* unlinkableFragment = R"(#version 330 core
out vec4 fragColour;
void paint() { fragColour = vec4(1.0); }
)";

// Shaders and programs have separate query functions, and the flag chooses between them; the wrong
// one is a GL error and gives no log.
std::string driverInfoLog(GLuint object, bool program)
{
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the buffer usable when the driver reports a length of 0. Going through
    // c_str() on return drops the terminator and any padding after it.
    std::string log(static_cast<size_t>(length) + 1, '\0');
    program ? glGetProgramInfoLog(object, length + 1, nullptr, &log[0])
            : glGetShaderInfoLog(object, length + 1, nullptr, &log[0]);
    return std::string(log.c_str());
}

// Returns the shader whether or not it compiled, so that its log can be read. The caller has to
// delete it.
GLuint compiledShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The compile log the driver gives for this source, found independently.
std::string compileLog(GLenum type, const char* source)
{
    const GLuint shader = compiledShader(type, source);
    std::string log = driverInfoLog(shader, false);
    glDeleteShader(shader);
    return log;
}

// Attaches and links even when a stage failed to compile, because the log of just such a link is
// wanted too. The log is copied out before the objects are deleted.
std::string linkLog(const char* vertex, const char* fragment)
{
    const GLuint vs = compiledShader(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compiledShader(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    std::string log = driverInfoLog(program, true);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return log;
}

// kind is printed as given, and the log is followed by the trailer with nothing added between
// them.
std::string compileReport(const std::string& kind, const std::string& log)
{
    return "ERROR::SHADER_COMPILATION_ERROR of type: " + kind + "\n" + log + trailer;
}

std::string linkReport(const std::string& log)
{
    return "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n" + log + trailer;
}

// What construction prints for two empty sources, as this driver judges them.
std::string emptySourcesReports()
{
    // Drivers may differ on whether an empty source compiles, so each stage is tried and gets a
    // report only if it failed. The link report is always added: without a main in either stage
    // there is nothing to link.
    std::string reports;
    for (const auto& [type, kind] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, "VERTEX"},
                                     std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, "FRAGMENT"}}) {
        const GLuint shader = compiledShader(type, "");
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0) {
            reports += compileReport(kind, driverInfoLog(shader, false));
        }
        glDeleteShader(shader);
    }
    return reports + linkReport(linkLog("", ""));
}

GLint linkStatus(GLuint program)
{
    // Starts as a failure, so a query that GL rejects, and which therefore writes nothing, does
    // not read as a linked program.
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status;
}

struct ShaderFiles : testing::Test {
    // Members are initialised in the order declared, so dir must stay ahead of the two paths made
    // from it. GoogleTest makes a new fixture for each test, and so a new directory.
    std::string dir = makeScratchDir();
    std::string vertexPath = dir + "/shader.vs";
    std::string fragmentPath = dir + "/shader.fs";

    // Builds the program from whatever files exist and returns what it printed.
    std::string build(GLuint* id = nullptr)
    {
        // The capture spans the construction alone. Callers query the id after program has gone
        // out of scope, so they rely on the GL object outliving the ShaderProgram that made it.
        beginStdoutCapture();
        const ShaderProgram program(vertexPath.c_str(), fragmentPath.c_str());
        const std::string output = endStdoutCapture();
        EXPECT_EQ(glIsProgram(program.id), GL_TRUE) << "id names a program object in every case";
        if (id != nullptr) {
            *id = program.id;
        }
        return output;
    }
};

} // namespace

TEST_F(ShaderFiles, ValidFilesPrintNothingAndLink)
{
    writeFile(vertexPath, goodVertex);
    writeFile(fragmentPath, goodFragment);
    GLuint id = 0;
    EXPECT_EQ(build(&id), "");
    EXPECT_EQ(linkStatus(id), GL_TRUE);

    // The shader objects are flagged for deletion but stay attached.
    GLint attached = 0;
    glGetProgramiv(id, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
}

TEST_F(ShaderFiles, TheViewersOwnShadersMeetTheContract)
{
    vertexPath = KESTROVALIM_SOURCE_DIR "/Kestrovalim_Camera_shader.vs";
    fragmentPath = KESTROVALIM_SOURCE_DIR "/Kestrovalim_Camera_shader.fs";
    GLuint id = 0;
    // An ASSERT, as the locations asked for below mean nothing in a program that did not link.
    ASSERT_EQ(build(&id), "");
    ASSERT_EQ(linkStatus(id), GL_TRUE);
    for (const char* name : {"model", "view", "projection", "texture1", "texture2", "renderingType"}) {
        // GL also answers -1 for a uniform that is declared but has no effect, so this requires
        // the shaders to really use each one.
        EXPECT_NE(glGetUniformLocation(id, name), -1) << name;
    }
    const struct {
        const char* name;
        GLint location;
    } inputs[] = {{"aPosition", 0}, {"aColour", 1}, {"aTexCoord", 2}};
    // These locations have to agree with the attribute indices 0, 1 and 2 that the meshes set up
    // in their vertex arrays; otherwise the shader would read the wrong data.
    for (const auto& input : inputs) {
        EXPECT_EQ(glGetAttribLocation(id, input.name), input.location) << input.name;
    }
}

TEST_F(ShaderFiles, AMissingFileGivesOneReadFailureLineAndBothSourcesEmpty)
{
    // One text serves both cases, because the failure line names no path. The wording after the
    // prefix is what the standard library's stream exception says.
    const std::string expected =
        readFailure + "basic_ios::clear: iostream error\n" + emptySourcesReports();
    // Vertex missing (the fragment file is never opened), then fragment
    // missing (the vertex text is not used either).
    writeFile(fragmentPath, goodFragment);
    EXPECT_EQ(build(), expected);

    // Now the vertex file is good and only the fragment file fails, yet the reports are still
    // those of two empty sources.
    writeFile(vertexPath, goodVertex);
    fragmentPath += ".missing";
    EXPECT_EQ(build(), expected);
}

TEST_F(ShaderFiles, WhatIsNotARegularFileIsAReadFailureAndLeavesBothSourcesEmpty)
{
    // A directory would otherwise read as an empty text, and a FIFO with no
    // writer would block the open for ever.
    writeFile(fragmentPath, goodFragment);
    ASSERT_EQ(mkdir(vertexPath.c_str(), 0755), 0);
    EXPECT_EQ(build(), readFailure + vertexPath + ": not a regular file: iostream error\n" +
                           emptySourcesReports());

    // The directory has to go before a regular file can take its name, and likewise the fragment
    // file before the FIFO. With the vertex file good, the failure line must name the fragment
    // path.
    ASSERT_EQ(rmdir(vertexPath.c_str()), 0);
    writeFile(vertexPath, goodVertex);
    ASSERT_EQ(unlink(fragmentPath.c_str()), 0);
    ASSERT_EQ(mkfifo(fragmentPath.c_str(), 0644), 0);
    EXPECT_EQ(build(), readFailure + fragmentPath + ": not a regular file: iostream error\n" +
                           emptySourcesReports());
}

TEST_F(ShaderFiles, BothFilesFailingGiveTheVertexFilesLineAloneAndTheFragmentFileIsNeverOpened)
{
    // Each file missing or a directory; the vertex file's failure is the
    // only line, as the fragment file is not opened after it.
    enum Kind { missing, directory };
    const struct {
        Kind vertex, fragment;
        std::string line;
    } cases[] = {
        {missing, missing, "basic_ios::clear: iostream error\n"},
        {missing, directory, "basic_ios::clear: iostream error\n"},
        {directory, missing, vertexPath + ": not a regular file: iostream error\n"},
        {directory, directory, vertexPath + ": not a regular file: iostream error\n"},
    };
    for (const auto& c : cases) {
        // Clears what the case before left behind; the third case needs the fragment path free
        // after the second made a directory there. Where nothing exists the call just fails, so
        // its result is not checked.
        rmdir(vertexPath.c_str());
        rmdir(fragmentPath.c_str());
        if (c.vertex == directory) {
            ASSERT_EQ(mkdir(vertexPath.c_str(), 0755), 0);
        }
        if (c.fragment == directory) {
            ASSERT_EQ(mkdir(fragmentPath.c_str(), 0755), 0);
        }
        EXPECT_EQ(build(), readFailure + c.line + emptySourcesReports()) << c.vertex << " " << c.fragment;
    }
}

// An empty file differs from a missing one: there is no failure line, and the fragment text is
// still used. The expected link log is therefore that of an empty vertex source with the good
// fragment, not of two empty sources.
TEST_F(ShaderFiles, AnEmptyFileIsReadWithoutAFailureLine)
{
    writeFile(vertexPath, "");
    writeFile(fragmentPath, goodFragment);
    const std::string output = build();
    EXPECT_EQ(output.find(readFailure), std::string::npos);
    // The vertex report is expected only if this driver rejects an empty source, so that is found
    // out here at run time.
    EXPECT_EQ(output, [&] {
        const GLuint shader = compiledShader(GL_VERTEX_SHADER, "");
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        const std::string report = ok ? "" : compileReport("VERTEX", driverInfoLog(shader, false));
        glDeleteShader(shader);
        return report + linkReport(linkLog("", goodFragment));
    }());
}

// A failed stage stops neither the other stage nor the link, so three reports come out, in that
// order.
TEST_F(ShaderFiles, CompileFailuresReportEachStageThenTheLink)
{
    writeFile(vertexPath, brokenStage);
    writeFile(fragmentPath, brokenStage);
    EXPECT_EQ(build(), compileReport("VERTEX", compileLog(GL_VERTEX_SHADER, brokenStage)) +
                           compileReport("FRAGMENT", compileLog(GL_FRAGMENT_SHADER, brokenStage)) +
                           linkReport(linkLog(brokenStage, brokenStage)));
}

// The fragment source compiles, so neither stage has anything to report. The id still names a
// program object, one whose link status is false.
TEST_F(ShaderFiles, ALinkFailureGivesTheLinkReportAlone)
{
    writeFile(vertexPath, goodVertex);
    writeFile(fragmentPath, unlinkableFragment);
    GLuint id = 0;
    EXPECT_EQ(build(&id), linkReport(linkLog(goodVertex, unlinkableFragment)));
    EXPECT_EQ(linkStatus(id), GL_FALSE);
}

TEST_F(ShaderFiles, ALongLogIsCutAt1023Characters)
{
    std::string source = "#version 330 core\nvoid main() {\n";
    // Each line uses a different undeclared name, so the driver has up to 200 separate errors to
    // list.
    for (int i = 0; i < 200; ++i) {
        source += "  undeclared" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    }
    source += "}\n";
    const std::string fullLog = compileLog(GL_VERTEX_SHADER, source.c_str());
    // With a shorter log the substr below would return all of it, and the test would pass without
    // any cut having been made.
    ASSERT_GT(fullLog.size(), 1023u) << "the driver must give a long log for this test to mean anything";

    writeFile(vertexPath, source);
    writeFile(fragmentPath, goodFragment);
    const std::string output = build();
    const std::string head = "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n";
    // rfind with position 0 tests for a prefix. The trailer straight after character 1023 shows
    // where the cut falls; the link report that follows it is left unchecked.
    ASSERT_EQ(output.rfind(head + fullLog.substr(0, 1023) + trailer, 0), 0u) << output;
}

TEST_F(ShaderFiles, ALongLinkLogIsCutAt1023CharactersToo)
{
    // A uniform declared with another type in each stage is a link error,
    // and the driver names it: a name of 1100 characters makes the log long.
    const std::string name = "clashing" + std::string(1100, 'u');
    const std::string vertex = "#version 330 core\nuniform float " + name +
                               ";\nvoid main() { gl_Position = vec4(" + name + "); }\n";
    const std::string fragment = "#version 330 core\nout vec4 c;\nuniform int " + name +
                                 ";\nvoid main() { c = vec4(float(" + name + ")); }\n";
    const std::string fullLog = linkLog(vertex.c_str(), fragment.c_str());
    ASSERT_GT(fullLog.size(), 1023u) << "the driver must give a long log for this test to mean anything";

    writeFile(vertexPath, vertex);
    writeFile(fragmentPath, fragment);
    // Each stage compiles by itself, so the cut link report must be the entire output.
    EXPECT_EQ(build(), linkReport(fullLog.substr(0, 1023)));
}

TEST_F(ShaderFiles, ASourceOf16MiBIsReadAndOneByteMoreIsNot)
{
    // A valid stage padded with a comment to exactly the size.
    const auto sourceOf = [](size_t size) {
        // The padding leaves one byte for the closing line break, so the result is exactly size
        // bytes long. size must be larger than the source and the comment marks together, or the
        // subtraction would wrap round.
        std::string source = std::string(goodVertex) + "//";
        source += std::string(size - source.size() - 1, 'x') + "\n";
        return source;
    };
    writeFile(vertexPath, sourceOf(16u << 20));
    writeFile(fragmentPath, goodFragment);
    EXPECT_EQ(build(), "") << "16 MiB is read, and compiles";

    // 16 << 20 is 16777216, the number in the message, so this file has 16777217 bytes. It counts
    // as a read failure: the good fragment file is not used either.
    writeFile(vertexPath, sourceOf((16u << 20) + 1));
    EXPECT_EQ(build(), readFailure + vertexPath + ": larger than 16777216 bytes: iostream error\n" +
                           emptySourcesReports());
}

// The kind is compared whole and with regard to case. "program", "Program" and "PROGRAM " with a
// trailing space are all handled as shader stages, so the broken shader gives a compile report
// with the kind repeated as written, and a good shader gives nothing.
TEST(ShaderReportStatus, OnlyTheExactKindProgramTakesTheLinkPath)
{
    const GLuint broken = compiledShader(GL_VERTEX_SHADER, brokenStage);
    const GLuint good = compiledShader(GL_VERTEX_SHADER, goodVertex);
    const std::string brokenLog = driverInfoLog(broken, false);
    const struct {
        GLuint object;
        const char* kind;
        std::string expected;
    } cases[] = {
        {broken, "program", compileReport("program", brokenLog)},
        {broken, "Program", compileReport("Program", brokenLog)},
        {broken, "PROGRAM ", compileReport("PROGRAM ", brokenLog)},
        {good, "PROGRAm", ""},
        // A compiled shader is no program: the link query on it reads as a failure.
        {good, "PROGRAM", "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n" + trailer},
    };
    for (const auto& c : cases) {
        beginStdoutCapture();
        ShaderProgram::reportStatus(c.object, c.kind);
        EXPECT_EQ(endStdoutCapture(), c.expected) << "kind \"" << c.kind << "\"";
    }
    // Asking for a program's state with a shader's name leaves an error set in GL. glGetError
    // hands back one error at a time, so it is called until none is left for a later test to find.
    while (glGetError() != GL_NO_ERROR) {
    }
    glDeleteShader(broken);
    glDeleteShader(good);
}

TEST(ShaderUniforms, SetIntAndSetMat4ReachTheProgramTransposed)
{
    // Both uniforms feed an output of their stage, as one without effect could be dropped by the
    // driver and would then have no location.
    const char* vertex = R"(#version 330 core
uniform mat4 model;
void main() { gl_Position = model * vec4(1.0); }
)";
    const char* fragment = R"(#version 330 core
uniform int renderingType;
out vec4 c;
void main() { c = vec4(float(renderingType)); }
)";
    const std::string dir = makeScratchDir();
    writeFile(dir + "/u.vs", vertex);
    writeFile(dir + "/u.fs", fragment);
    const ShaderProgram program((dir + "/u.vs").c_str(), (dir + "/u.fs").c_str());
    // The setters act on the program in use, so this has to come before them.
    program.use();
    program.setInt("renderingType", 3);
    GLint value = 0;
    glGetUniformiv(program.id, program.uniformLocation("renderingType"), &value);
    EXPECT_EQ(value, 3);

    // Sixteen different values, so that an element in the wrong place shows. Row 0, column 1 holds
    // 1 at index 1 here, and GL must give it back at index 4.
    Mat4 rowMajor{};
    for (int i = 0; i < 16; ++i) rowMajor.m[i] = static_cast<float>(i);
    program.setMat4(program.uniformLocation("model"), rowMajor);
    float stored[16] = {};
    glGetUniformfv(program.id, program.uniformLocation("model"), stored);
    // GL reports matrices column-major: column c, row r at 4c + r.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(stored[4 * c + r], rowMajor.m[4 * r + c]) << "row " << r << " column " << c;

    // An unknown name is answered with GL's -1, and is not treated as an error.
    EXPECT_EQ(program.uniformLocation("noSuchUniform"), -1);
}
