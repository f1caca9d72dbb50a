#pragma once

#include <string>
#include <vector>

// Every GL call the viewer's code makes, recorded through the loader's debug
// wrappers (the test build's loader is generated with them).
struct GlCall {
    std::string name;
    long long args[4];   // integer arguments, in order; pointers left out
    std::string text;    // the name passed to glGetUniformLocation
    float matrix[16];    // the floats passed to glUniformMatrix4fv
    unsigned deleted;    // the name passed to glDelete*(1, &name)
};

void startRecordingGlCalls();
std::vector<GlCall> stopRecordingGlCalls();
