#include "support/gl_call_log.h"

#include <cstdarg>
#include <cstring>

#include <glad/gl.h>

namespace {

bool recording = false;
std::vector<GlCall> calls;

void recordCall(const char* name, GLADapiproc, int argCount, ...)
{
    if (!recording) {
        return;
    }
    GlCall call{name, {0, 0, 0, 0}, "", {}, 0};
    va_list args;
    va_start(args, argCount);
    const std::string n = name;
    // Small-integer arguments (enums, booleans, names) arrive promoted to int
    // or unsigned; the calls read here take nothing wider before a pointer.
    if (n == "glGetUniformLocation") {
        call.args[0] = va_arg(args, unsigned);
        call.text = va_arg(args, const char*);
    } else if (n == "glUniformMatrix4fv") {
        call.args[0] = va_arg(args, int);
        call.args[1] = va_arg(args, int);
        call.args[2] = va_arg(args, int);
        std::memcpy(call.matrix, va_arg(args, const float*), sizeof call.matrix);
    } else if (n == "glDrawElements") {
        call.args[0] = va_arg(args, unsigned);
        call.args[1] = va_arg(args, int);
        call.args[2] = va_arg(args, unsigned);
        call.args[3] = reinterpret_cast<long long>(va_arg(args, const void*));
    } else if (n == "glDeleteVertexArrays" || n == "glDeleteBuffers" || n == "glDeleteTextures") {
        call.args[0] = va_arg(args, int);
        call.deleted = *va_arg(args, const unsigned*);
    } else if (n == "glUniform1i" || n == "glBindTexture" || n == "glPolygonMode" ||
               n == "glPixelStorei") {
        call.args[0] = va_arg(args, int);
        call.args[1] = va_arg(args, int);
    } else if (n == "glTexParameteri") {
        for (int i = 0; i < 3; ++i) call.args[i] = va_arg(args, int);
    } else if (n == "glActiveTexture" || n == "glBindVertexArray" || n == "glUseProgram" ||
               n == "glClear" || n == "glEnable") {
        call.args[0] = va_arg(args, unsigned);
    }
    va_end(args);
    calls.push_back(call);
}

// The default wrappers would query GL errors around every call; the viewer
// never does, so the recording build must not either.
void ignoreCall(void*, const char*, GLADapiproc, int, ...) {}

// Installed before main, ahead of any GL call.
const bool installed = [] {
    gladSetGLPreCallback(recordCall);
    gladSetGLPostCallback(ignoreCall);
    return true;
}();

} // namespace

void startRecordingGlCalls()
{
    calls.clear();
    recording = true;
}

std::vector<GlCall> stopRecordingGlCalls()
{
    recording = false;
    return std::move(calls);
}
