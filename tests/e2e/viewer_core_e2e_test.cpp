// The real executable, in a scratch working directory on a private Xvfb.
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "support/scratch_files.h"
#include "support/viewer_session.h"

namespace {

struct Viewer : testing::Test {
    ViewerSession session;
    void TearDown() override { endViewerSession(session); }
};

int countLines(const std::string& text)
{
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// What the GL on this display says its version is, asked by the test
// itself for a 3.3 core context.
std::string driversVersion(const std::string& display)
{
    setenv("DISPLAY", display.c_str(), 1);
    std::string version = "(GLFW did not start)";
    if (glfwInit()) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        GLFWwindow* window = glfwCreateWindow(64, 64, "version", nullptr, nullptr);
        version = "(no 3.3 core context)";
        if (window != nullptr) {
            glfwMakeContextCurrent(window);
            if (gladLoadGL(glfwGetProcAddress) != 0) {
                version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            }
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }
    unsetenv("DISPLAY");
    return version;
}

// The viewer run under apitrace until Escape, and its calls as apitrace
// dumps them, a line each.
std::vector<std::string> tracedCalls(ViewerSession& session)
{
    ViewerProgram traced = nativeViewerProgram();
    traced.command.insert(traced.command.begin(), {"apitrace", "trace", "--output=viewer.trace"});
    setViewerProgram(traced);
    session = startViewerSession();
    setViewerProgram(nativeViewerProgram());
    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
    const std::string dump = session.dir + "/viewer.dump";
    EXPECT_EQ(std::system(("apitrace dump --color=never " + session.dir + "/viewer.trace > " + dump).c_str()), 0);
    std::istringstream text(readFile(dump));
    std::vector<std::string> calls;
    for (std::string line; std::getline(text, line);) calls.push_back(line);
    return calls;
}

} // namespace

TEST_F(Viewer, NormalStartPrintsTheVersionAloneAndShowsTheScene)
{
    session = startViewerSession();
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& shot) {
        return cornersAreClearColour(shot) && coveredFraction(shot) > 0.02;
    })) << "the corners show the clear colour and quads stand in view";

    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
    const std::string output = viewerOutput(session);
    EXPECT_EQ(countLines(output), 1) << output;
    EXPECT_TRUE(std::regex_match(output, std::regex("[0-9]+\\.[0-9]+[^\n]*\n"))) << output;
}

TEST_F(Viewer, TheWindowsCloseButtonEndsTheRunWithStatusZero)
{
    session = startViewerSession();
    closeWithWindowButton(session);
    EXPECT_EQ(waitForExit(session), 0);
}

TEST_F(Viewer, AMissingShaderIsReportedOnceAndTheLoopStillClears)
{
    for (const bool vertexPresent : {false, true}) {
        SCOPED_TRACE(vertexPresent ? "fragment shader missing" : "vertex shader missing");
        ViewerFiles files;
        files.vertexShader = vertexPresent;
        files.fragmentShader = !vertexPresent;
        session = startViewerSession(files);
        // Nothing can be drawn, but every frame clears to the clear colour.
        EXPECT_TRUE(waitForScreen(session, [](const Screenshot& shot) {
            return coveredFraction(shot) == 0.0;
        }));
        tapKey(session, "Escape");
        EXPECT_EQ(waitForExit(session), 0);
        const std::string output = viewerOutput(session);
        const std::string readFailure = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
        const size_t firstLineEnd = output.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos);
        EXPECT_EQ(output.find(readFailure), firstLineEnd + 1) << output;
        EXPECT_EQ(output.find(readFailure, firstLineEnd + 2), std::string::npos) << output;
        endViewerSession(session);
    }
}

// The calls of the viewer's own start-up, from a trace of the real run: the
// context it asks for, and every piece of GL state it sets before the first
// frame, in order.
TEST_F(Viewer, StartUpAsksForA33CoreContextAndSetsItsStateOnceInOrder)
{
    std::string context;
    std::vector<std::string> state;
    int enables = 0;
    bool inFrames = false;
    const std::regex numbering("^[0-9]+ | = [0-9]+$|program = [0-9]+, |location = [0-9]+, ");
    for (std::string line : tracedCalls(session)) {
        if (line.find("glXCreateContextAttribsARB(") != std::string::npos) {
            const size_t from = line.find("attrib_list = ");
            context = line.substr(from, line.find('}', from) + 1 - from);
        }
        line = std::regex_replace(line, numbering, "");
        enables += line.rfind("glEnable(", 0) == 0 ? 1 : 0;
        // The first frame begins with the first clear of the depth buffer.
        inFrames = inFrames || (line.rfind("glClear(", 0) == 0 && line.find("GL_DEPTH_BUFFER_BIT") != std::string::npos);
        for (const char* call : {"glEnable(", "glDisable(", "glClearColor(", "glUniform1i(", "glDepthFunc(",
                                 "glClearDepth(", "glGetUniformLocation("}) {
            if (!inFrames && line.rfind(call, 0) == 0) state.push_back(line);
        }
    }
    EXPECT_EQ(context, "attrib_list = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3, "
                       "GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, 0}");
    const std::vector<std::string> expected = {
        "glEnable(cap = GL_DEPTH_TEST)",
        "glGetUniformLocation(name = \"texture1\")",
        "glUniform1i(v0 = 0)",
        "glGetUniformLocation(name = \"texture2\")",
        "glUniform1i(v0 = 1)",
        "glClearColor(red = 0.2, green = 0.3, blue = 0.3, alpha = 1)",
    };
    EXPECT_EQ(state, expected);
    EXPECT_EQ(enables, 1) << "the depth test is the only capability ever enabled";
}

TEST_F(Viewer, TheVersionLineIsTheDriversVersionAndTheEndDeletesEachMeshObjectThenTheContext)
{
    const std::vector<std::string> calls = tracedCalls(session);
    // The line is the driver's answer to GL_VERSION, not to another name.
    EXPECT_EQ(viewerOutput(session), driversVersion(session.server.display) + "\n");
    size_t lastSwap = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].find("glXSwapBuffers(") != std::string::npos) lastSwap = i;
    }
    // After the last frame: each mesh object deleted with a call of its own,
    // the quad's vertex array and four buffers, then the cube's vertex array
    // and two buffers; no other GL call; then GLFW's end of the context.
    std::vector<std::string> after;
    const std::regex glCall("^[0-9]+ (gl[A-Z]\\w*)\\((n = 1, )?.*");
    for (size_t i = lastSwap + 1; i < calls.size(); ++i) {
        std::smatch match;
        if (std::regex_match(calls[i], match, glCall)) after.push_back(std::string(match[1]) + (match[2].matched ? "(1)" : ""));
    }
    const std::vector<std::string> expected = {"glDeleteVertexArrays(1)", "glDeleteBuffers(1)", "glDeleteBuffers(1)",
                                               "glDeleteBuffers(1)",      "glDeleteBuffers(1)", "glDeleteVertexArrays(1)",
                                               "glDeleteBuffers(1)",      "glDeleteBuffers(1)",
                                               "glXMakeCurrent",          "glXDestroyWindow",
                                               "glXDestroyContext"};
    EXPECT_EQ(after, expected);
}

TEST(ViewerWithoutDisplay, EndsWithStatus255AndPrintsNothing)
{
    const std::string dir = prepareWorkingDir({});
    std::string output, errors;
    EXPECT_EQ(runViewerWithoutDisplay(dir, output, errors), 255);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "");
}

TEST(ViewerWithoutOpenGl, EndsWithStatus255AndPrintsNothingWhenNoWindowCanBeMade)
{
    // An X server without its OpenGL extension: GLFW starts, the window's
    // context cannot be made.
    XvfbServer server = startXvfb({"-extension", "GLX"});
    const std::string dir = prepareWorkingDir({});
    std::string output, errors;
    const int status = runViewerOnDisplay(dir, server.display.c_str(), output, errors);
    stopXvfb(server);
    EXPECT_EQ(status, 255);
    EXPECT_EQ(output, "") << "no version line: there is no GL to ask";
}
