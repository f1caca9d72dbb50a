#include "app/standard_streams.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#endif

// In a browser the three streams are always there.
void openMissingStandardStreams()
{
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free number is this one, as the lower ones are open.
            open("/dev/null", O_RDWR);
        }
    }
#endif
}

void ignoreBrokenPipes()
{
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    std::signal(SIGPIPE, SIG_IGN);
#endif
}
