#pragma once

// The browser's stand-in for the GL loader's header. Emscripten links its
// WebGL 2 functions directly, so there is nothing to look up: the loader
// call of start-up always succeeds, and the code calls the same GL names.
// A macro, so that the look-up function it is handed is never linked in,
// and with it no table of every GL function's name.
#include <GLES3/gl3.h>

#define gladLoadGL(load) 1
