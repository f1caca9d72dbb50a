#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A private X server, so that the tests and scripts neither need a screen
// nor share one.
struct XvfbServer {
    pid_t pid = -1;
    std::string display; // ":N"
};

// Starts Xvfb on a free display (1024x768, 24-bit, no reset when its last
// client leaves), with any further arguments ("-extension", "GLX" to leave
// OpenGL out), and returns once it accepts connections.
XvfbServer startXvfb(const std::vector<std::string>& extraArguments = {});
void stopXvfb(XvfbServer& server);
// Starts command (an argv, null-terminated) with DISPLAY set to the server;
// its pid, or -1 when it could not be forked.
pid_t startOnXvfb(const XvfbServer& server, char** command);
