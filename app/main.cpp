// Kestrovalim Camera: ten spinning quads or cubes seen through a fly camera.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/platform.h"
#include "app/standard_streams.h"
#include "app/viewer.h"

int main()
{
    openMissingStandardStreams();
    ignoreBrokenPipes();
    // Static: in a browser the frames run after main has returned.
    static Viewer viewer;
    if (!startViewer(viewer)) {
        return -1;
    }
#ifdef __EMSCRIPTEN__
    // The browser calls the frame from its own loop, and ends the run there.
    runFramesInBrowser(viewer);
#else
    while (!glfwWindowShouldClose(viewer.window)) {
        runViewerFrame(viewer);
    }
    stopViewer(viewer);
#endif
    return 0;
}
