// The viewer's own start-up, in this process, where it cannot start: with
// no display, and on an X server without OpenGL. It says nothing, and
// leaves nothing behind: GLFW is terminated and every descriptor it opened
// (the X connection) is closed again.
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/viewer.h"
#include "support/stdout_capture.h"
#include "tools/xvfb_server.h"

namespace {

int openDescriptors()
{
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
    return count;
}

int lastGlfwError = 0;
void noteGlfwError(int code, const char* /*description*/)
{
    lastGlfwError = code;
}

// Whether GLFW is initialised: a call that needs it reports
// GLFW_NOT_INITIALIZED when it is not.
bool glfwInitialised()
{
    lastGlfwError = 0;
    glfwSetErrorCallback(noteGlfwError);
    glfwGetCurrentContext();
    glfwSetErrorCallback(nullptr);
    return lastGlfwError != GLFW_NOT_INITIALIZED;
}

// startViewer on the given display (none when null): its result, what it
// printed and the descriptors it left open.
struct FailedStart {
    bool started = true;
    std::string printed;
    int descriptorsLeft = -1;
};

FailedStart startOn(const char* display)
{
    if (display != nullptr) {
        setenv("DISPLAY", display, 1);
    } else {
        unsetenv("DISPLAY");
    }
    unsetenv("WAYLAND_DISPLAY");
    FailedStart result;
    beginStdoutCapture();
    const int before = openDescriptors();
    Viewer viewer;
    result.started = startViewer(viewer);
    result.descriptorsLeft = openDescriptors() - before;
    result.printed = endStdoutCapture();
    return result;
}

TEST(ViewerStartFailures, WithoutADisplayNothingIsSaidOrLeftOpen)
{
    const FailedStart start = startOn(nullptr);
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.printed, "");
    EXPECT_EQ(start.descriptorsLeft, 0);
    EXPECT_FALSE(glfwInitialised());
}

TEST(ViewerStartFailures, WithoutOpenGlTheWindowFailsAndGlfwIsTerminatedAndItsConnectionClosed)
{
    XvfbServer server = startXvfb({"-extension", "GLX"});
    const FailedStart start = startOn(server.display.c_str());
    stopXvfb(server);
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.printed, "") << "no version line: there is no GL to ask";
    EXPECT_EQ(start.descriptorsLeft, 0) << "the X connection closed";
    EXPECT_FALSE(glfwInitialised()) << "GLFW terminated";
}

} // namespace
