#pragma once

// Which GL the viewer calls, by platform.
// - The desktop: OpenGL 3.3 core, its functions looked up at start-up by
//   glad's loader (generated into the build tree) through GLFW.
// - The browser: emscripten's WebGL 2 (OpenGL ES 3.0) functions, linked
//   directly. There is nothing to look up, so start-up's loader call always
//   succeeds; a macro, so that the look-up function it is handed is never
//   linked in, and with it no table of every GL function's name.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define gladLoadGL(load) 1
#else
#include <glad/gl.h>
#endif
