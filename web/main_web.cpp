// Kestrovalim Camera in a browser: the same viewer on WebGL 2, built with
// emscripten. Everything the browser does differently is here:
// - the frame loop is the browser's (emscripten_set_main_loop);
// - the context is WebGL 2 (OpenGL ES 3.0) rather than 3.3 core;
// - the shaders' first line "#version 330 core" becomes "#version 300 es"
//   and the precisions ES needs, when they are loaded;
// - WebGL has no glPolygonMode, so while P is held the meshes' triangle
//   edges are drawn as lines, from an edge index buffer made beside each;
// - the wheel's raw deltas (100 a notch, the browser's sign) count as one
//   notch an event.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <emscripten.h>
#include <sys/stat.h>
#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/frame.h"
#include "app/input.h"
#include "app/viewer_settings.h"
#include "render/meshes.h"
#include "render/shader_program.h"
#include "render/textures.h"

namespace {

// What the page runs for the whole run.
struct WebViewer {
    GLFWwindow* window = nullptr;
    ShaderProgram* program = nullptr;
    QuadMesh quad{};
    CubeMesh cube{};
    SceneTextures textures{};
};
WebViewer viewer;

// The shader file with its version line made WebGL 2's, written beside the
// original; the original path when the file cannot be read, so that the
// program reports it in its own words.
std::string webShaderPath(const char* path)
{
    std::ifstream file(path);
    if (!file) {
        return path;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string source = text.str();
    const std::string desktopVersion = "#version 330 core";
    if (source.compare(0, desktopVersion.size(), desktopVersion) == 0) {
        source.replace(0, desktopVersion.size(), "#version 300 es\nprecision highp float;\nprecision highp int;");
    }
    mkdir("/web", 0755);
    const std::string webPath = std::string("/web/") + path;
    std::ofstream(webPath) << source;
    return webPath;
}

// Wireframe: glPolygonMode is remembered, and a draw of triangles made while
// it says GL_LINE draws the bound mesh's edges as lines instead.
struct EdgeBuffer {
    GLuint vertexArray;
    GLuint triangles; // the mesh's own index buffer, bound back after
    GLuint edges;
    GLsizei edgeIndexCount;
};
std::vector<EdgeBuffer> edgeBuffers;
GLenum polygonMode = GL_FILL;
GLuint boundVertexArray = 0;
PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
PFNGLDRAWELEMENTSPROC drawElements = nullptr;

void GLAD_API_PTR rememberPolygonMode(GLenum, GLenum mode)
{
    polygonMode = mode;
}

void GLAD_API_PTR bindAndRememberVertexArray(GLuint array)
{
    boundVertexArray = array;
    bindVertexArray(array);
}

void GLAD_API_PTR drawTrianglesOrEdges(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (polygonMode == GL_LINE && mode == GL_TRIANGLES) {
        for (const EdgeBuffer& mesh : edgeBuffers) {
            if (mesh.vertexArray == boundVertexArray) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.edges);
                drawElements(GL_LINES, mesh.edgeIndexCount, GL_UNSIGNED_INT, nullptr);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.triangles);
                return;
            }
        }
    }
    drawElements(mode, count, type, indices);
}

// Each edge of the mesh's triangles once, as pairs of indices, uploaded
// into a buffer of its own; made once, at start-up.
void addEdgeBuffer(GLuint vertexArray, GLuint triangles, const std::uint32_t* indices, int count)
{
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (int i = 0; i + 2 < count; i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = indices[i + k], b = indices[i + (k + 1) % 3];
            edges.insert({a < b ? a : b, a < b ? b : a});
        }
    }
    std::vector<std::uint32_t> pairs;
    for (const auto& edge : edges) {
        pairs.push_back(edge.first);
        pairs.push_back(edge.second);
    }
    EdgeBuffer mesh{vertexArray, triangles, 0, static_cast<GLsizei>(pairs.size())};
    glGenBuffers(1, &mesh.edges);
    // Bound with the vertex array unbound, so that no vertex array records it.
    bindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.edges);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pairs.size() * sizeof pairs[0]), pairs.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    edgeBuffers.push_back(mesh);
}

void installWireframeForWebGl()
{
    bindVertexArray = glad_glBindVertexArray;
    drawElements = glad_glDrawElements;
    glad_glBindVertexArray = bindAndRememberVertexArray;
    glad_glDrawElements = drawTrianglesOrEdges;
    glad_glPolygonMode = rememberPolygonMode;
}

// This GLFW passes a wheel event's raw deltaY on: Chromium's notch is 100
// (pixels) or 3 (lines), and its sign the browser's, positive scrolling
// down. Each event is one notch, the other way round.
void onWheelNotch(GLFWwindow* window, double xoffset, double yoffset)
{
    const double notches = yoffset < 0 ? 1.0 : yoffset > 0 ? -1.0 : 0.0;
    onScroll(window, xoffset, notches);
}

void endViewer(int status)
{
    emscripten_cancel_main_loop();
    deleteMeshes(viewer.quad, viewer.cube);
    glfwTerminate();
    std::exit(status);
}

void frame()
{
    if (glfwWindowShouldClose(viewer.window)) {
        endViewer(0);
        return;
    }
    updateFrame(viewer.window);
    drawFrame(*viewer.program, viewer.quad, viewer.cube, viewer.textures);
    glfwSwapBuffers(viewer.window);
    glfwPollEvents();
}

} // namespace

int main()
{
    if (!glfwInit()) {
        return -1;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    viewer.window = glfwCreateWindow(windowWidth, windowHeight, windowTitle, nullptr, nullptr);
    if (viewer.window == nullptr) {
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(viewer.window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::cout << "Failed to initialize GLAD" << std::endl;
        return -1;
    }
    installWireframeForWebGl();
    glEnable(GL_DEPTH_TEST);
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::fflush(stdout);

    const std::string vertexPath = webShaderPath(vertexShaderPath);
    const std::string fragmentPath = webShaderPath(fragmentShaderPath);
    viewer.program = new ShaderProgram(vertexPath.c_str(), fragmentPath.c_str());
    viewer.quad = createQuadMesh();
    viewer.cube = createCubeMesh();
    addEdgeBuffer(viewer.quad.vertexArray, viewer.quad.indexBuffer, quadIndices, 6);
    addEdgeBuffer(viewer.cube.vertexArray, viewer.cube.indexBuffer, cubeIndices, 36);
    viewer.textures = createSceneTextures(*viewer.program);

    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glfwSetInputMode(viewer.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(viewer.window, onKey);
    glfwSetCursorPosCallback(viewer.window, onCursorPos);
    glfwSetScrollCallback(viewer.window, onWheelNotch);

    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
