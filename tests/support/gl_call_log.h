#pragma once

#include <string>
#include <vector>

// Every GL call made while recording, by the viewer's code or anyone's: each
// of the loader's function pointers is swapped for one that notes the call
// and passes it on, so the viewer runs its own, unchanged code.
struct GlCall {
    std::string name;
    long long args[6];   // integer arguments and offsets, in order; other pointers left out
    int argCount;        // how many of args were given
    std::string text;    // the name passed to glGetUniformLocation
    float matrix[16];    // the floats passed to glUniformMatrix4fv
    unsigned deleted;    // the name passed to glDelete*(1, &name)
};

// Needs the GL entry points loaded.
void startRecordingGlCalls();
std::vector<GlCall> stopRecordingGlCalls();
