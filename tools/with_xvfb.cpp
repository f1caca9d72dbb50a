// Runs a command on a private Xvfb and ends the server after it.
//   with_xvfb COMMAND [ARGUMENT...]
// DISPLAY is set for the command; its exit status is with_xvfb's own.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/xvfb_server.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    XvfbServer server;
    try {
        server = startXvfb();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const pid_t pid = startOnXvfb(server, argv + 1);
    int status = 0;
    waitpid(pid, &status, 0);
    stopXvfb(server);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
