// What the browser does differently from the desktop, on WebGL 2 with
// emscripten's GLFW:
// - the context is WebGL 2 (OpenGL ES 3.0) rather than OpenGL 3.3 core;
// - WebGL has no glPolygonMode, so while P is held each mesh's triangle
//   edges are drawn as lines, from an edge index buffer made beside it;
// - the wheel's raw deltas (100 a notch, the browser's sign) count as one
//   notch an event;
// - the drawing buffer is chosen for the screen, and the cursor's reports,
//   the mouse's and the page's touch look alike, reach the viewer as motion
//   in the units of its 800x600 window;
// - the frames run from the browser's loop.
// The shaders' ES form is made by the build (web/es_shader.cmake).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include "app/app_state.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/viewer.h"
#include "app/viewer_settings.h"
#include "web/view_units.h"

namespace {

// A mesh's edges, each once, as pairs of indices in a buffer of its own.
struct MeshEdges {
    GLuint vertexArray = 0;
    GLuint triangles = 0; // the mesh's own index buffer, bound back after
    GLuint edges = 0;
    GLsizei edgeIndexCount = 0;
};
MeshEdges quadEdges;
MeshEdges cubeEdges;
bool wireframeShown = false;

MeshEdges createMeshEdges(GLuint vertexArray, GLuint triangles, const std::uint32_t* indices, int count)
{
    // Which pairs of vertices share a triangle's side, the lower index first;
    // read back in order of the pair, each edge once.
    std::uint32_t vertexCount = 0;
    for (int i = 0; i < count; ++i) {
        vertexCount = indices[i] >= vertexCount ? indices[i] + 1 : vertexCount;
    }
    std::vector<bool> joined(static_cast<std::size_t>(vertexCount) * vertexCount);
    for (int i = 0; i + 2 < count; i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = indices[i + k];
            const std::uint32_t b = indices[i + (k + 1) % 3];
            joined[a < b ? a * vertexCount + b : b * vertexCount + a] = true;
        }
    }
    std::vector<std::uint32_t> pairs;
    for (std::uint32_t a = 0; a < vertexCount; ++a) {
        for (std::uint32_t b = a; b < vertexCount; ++b) {
            if (joined[a * vertexCount + b]) {
                pairs.push_back(a);
                pairs.push_back(b);
            }
        }
    }
    MeshEdges mesh{vertexArray, triangles, 0, static_cast<GLsizei>(pairs.size())};
    glGenBuffers(1, &mesh.edges);
    // Bound with no vertex array bound, so that no vertex array records it.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.edges);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pairs.size() * sizeof pairs[0]), pairs.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return mesh;
}

// This GLFW passes a wheel event's raw deltaY on: Chromium's notch is 100
// (pixels) or 3 (lines), and its sign the browser's, positive scrolling
// down. Each event is one notch, the other way round.
void onWheelNotch(GLFWwindow* window, double xoffset, double yoffset)
{
    const double notches = yoffset < 0 ? 1.0 : yoffset > 0 ? -1.0 : 0.0;
    onScroll(window, xoffset, notches);
}

// Chosen once, when the window is made: the viewport is never set again.
DrawingBuffer drawingBuffer{windowWidth, windowHeight};
GLFWwindow* viewerWindow = nullptr;

// Every source of motion turns the camera by its own motion from the
// viewer's last cursor, so that none jumps when another has moved it, or
// when the view has moved on the page (a scroll, a turn of the phone).
void turnBy(GLFWwindow* window, double dx, double dy)
{
    const double x = static_cast<double>(app.camera.lastCursorX);
    const double y = static_cast<double>(app.camera.lastCursorY);
    // Motion has no place to jump from: the first event, which only sets
    // where the cursor starts, is given that place before the motion.
    if (app.camera.firstCursorEvent) {
        onCursorPos(window, x, y);
    }
    onCursorPos(window, x + dx, y + dy);
}

// GLFW's previous cursor report, which each report's motion is taken from.
bool cursorReported = false;
double reportedX = 0.0;
double reportedY = 0.0;

void onBrowserCursorPos(GLFWwindow* window, double xpos, double ypos)
{
    EmscriptenPointerlockChangeEvent lock{};
    emscripten_get_pointerlock_status(&lock);
    const double scale = viewUnitsPerCursorUnit(lock.isActive, drawingBuffer.width);
    // The first report is where the cursor starts: it turns nothing.
    const double dx = cursorReported ? (xpos - reportedX) * scale : 0.0;
    const double dy = cursorReported ? (ypos - reportedY) * scale : 0.0;
    cursorReported = true;
    reportedX = xpos;
    reportedY = ypos;
    turnBy(window, dx, dy);
}

// Set by the browser's event the moment the context goes, so that a loss
// and its return between two frames are not missed.
bool graphicsLost = false;

EM_BOOL onGraphicsLost(int /*eventType*/, const void* /*reserved*/, void* /*userData*/)
{
    graphicsLost = true;
    return EM_TRUE;
}

// When the browser gives a lost context back, what start-up made on the old
// one is made anew, and the camera and the toggles carry on as they were;
// the old names went with the old context.
void restoreViewerGraphics(Viewer& viewer)
{
    glEnable(GL_DEPTH_TEST);
    createViewerGraphics(viewer);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

void browserFrame(void* arg)
{
    Viewer& viewer = *static_cast<Viewer*>(arg);
    // The desktop's loop tests the close flag after each frame's poll; here
    // the next call does, before it draws anything.
    if (glfwWindowShouldClose(viewer.window)) {
        emscripten_cancel_main_loop();
        viewerWindow = nullptr;
        stopViewer(viewer);
        std::exit(0);
    }
    // While the browser has taken the context away, nothing is drawn.
    if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) {
        return;
    }
    if (graphicsLost) {
        graphicsLost = false;
        restoreViewerGraphics(viewer);
    }
    runViewerFrame(viewer);
}

} // namespace

GLFWwindow* createViewerWindow()
{
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // The view's displayed size, as the page has laid it out, in device pixels.
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    drawingBuffer = drawingBufferFor(cssWidth, emscripten_get_device_pixel_ratio());
    viewerWindow = glfwCreateWindow(drawingBuffer.width, drawingBuffer.height, windowTitle, nullptr, nullptr);
    return viewerWindow;
}

GLFWcursorposfun viewerCursorHandler()
{
    return onBrowserCursorPos;
}

// The page's own look, a finger's or a look control's: motion in the view's
// units (1/800 of its displayed width), as the mouse's own motion.
extern "C" EMSCRIPTEN_KEEPALIVE void lookFromPage(double dx, double dy)
{
    if (viewerWindow != nullptr) {
        turnBy(viewerWindow, dx, dy);
    }
}

GLFWscrollfun viewerScrollHandler()
{
    return onWheelNotch;
}

void createWireframeEdges(const QuadMesh& quad, const CubeMesh& cube)
{
    quadEdges = createMeshEdges(quad.vertexArray, quad.indexBuffer, quadIndices, 6);
    cubeEdges = createMeshEdges(cube.vertexArray, cube.indexBuffer, cubeIndices, 36);
}

void deleteWireframeEdges()
{
    glDeleteBuffers(1, &quadEdges.edges);
    glDeleteBuffers(1, &cubeEdges.edges);
    quadEdges = MeshEdges{};
    cubeEdges = MeshEdges{};
}

void showWireframe(bool held)
{
    wireframeShown = held;
}

void drawMesh(GLuint vertexArray, GLsizei indexCount)
{
    if (wireframeShown) {
        for (const MeshEdges* mesh : {&quadEdges, &cubeEdges}) {
            if (mesh->vertexArray == vertexArray) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->edges);
                glDrawElements(GL_LINES, mesh->edgeIndexCount, GL_UNSIGNED_INT, nullptr);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->triangles);
                return;
            }
        }
    }
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

void runFramesInBrowser(Viewer& viewer)
{
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, onGraphicsLost);
    emscripten_set_main_loop_arg(browserFrame, &viewer, 0, 1);
}
