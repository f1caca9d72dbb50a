#pragma once

#include "render/gl_api.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "render/meshes.h"

struct Viewer;

// The few steps the desktop and the browser take differently, each called
// where it happens. The desktop's are in app/desktop_platform.cpp, the
// browser's in web/browser_platform.cpp; the build links one of the two.

// The viewer's 800x600 window, after glfwInit, with the platform's context:
// OpenGL 3.3 core on the desktop, WebGL 2 in a browser, where its drawing
// buffer has as many pixels as the view covers on the screen (the viewer's
// units stay those of 800x600). Every other window property keeps GLFW's
// default (or a hint the caller set). Null when no such context can be had.
GLFWwindow* createViewerWindow();

// The cursor handler to install: onCursorPos, or one that first turns the
// browser's cursor reports into motion in the viewer's units.
GLFWcursorposfun viewerCursorHandler();

// The scroll handler to install: onScroll, or one that first turns the
// browser's wheel deltas into notches.
GLFWscrollfun viewerScrollHandler();

// Whatever the platform's wireframe needs beside the meshes, made after
// them and deleted before them. The desktop's GL draws the wireframe by its
// polygon mode and needs nothing; WebGL has no polygon mode, so the browser
// keeps each mesh's edges as lines.
void createWireframeEdges(const QuadMesh& quad, const CubeMesh& cube);
void deleteWireframeEdges();

// Frame step 3: the polygon mode from the wireframe toggle.
void showWireframe(bool held);
// Each placement's draw of the bound mesh: its indexCount indices as
// triangles, or, while the browser shows the wireframe, the mesh's edges.
void drawMesh(GLuint vertexArray, GLsizei indexCount);

#ifdef __EMSCRIPTEN__
// The browser's only: hands the viewer's frame to the browser's loop, which
// calls it once per display refresh; when the window has been asked to
// close, the viewer stops and the run ends with status 0 instead. Does not
// return.
void runFramesInBrowser(Viewer& viewer);
#endif
