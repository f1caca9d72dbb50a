// Runs a program on a private Xvfb, takes a picture of its window once it
// has been drawing for a while, then closes the window as a window manager
// would. What ./run.sh does where there is no display.
//   screenshot_run [--after SECONDS] OUTPUT.png COMMAND [ARGUMENT...]
// Its exit status is the program's.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stb/stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/viewer_settings.h"
#include "tools/x_window.h"
#include "tools/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--after SECONDS] OUTPUT.png COMMAND [ARGUMENT...]\n", program);
    return 2;
}

int exitStatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the program is still running; its status lands in status if not.
bool stillRunning(pid_t pid, int& status)
{
    return waitpid(pid, &status, WNOHANG) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    double after = 3.0;
    int next = 1;
    if (next + 1 < argc && std::string(argv[next]) == "--after") {
        after = std::atof(argv[next + 1]);
        next += 2;
    }
    if (argc - next < 2) {
        return usage(argv[0]);
    }
    const std::string output = argv[next];
    char** command = argv + next + 1;

    XvfbServer server;
    try {
        server = startXvfb();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const pid_t pid = startOnXvfb(server, command);

    int status = 0;
    bool running = true;
    Display* display = XOpenDisplay(server.display.c_str());
    Window window = 0;
    const auto windowDeadline = Clock::now() + std::chrono::seconds(60);
    while (display != nullptr && window == 0 && (running = stillRunning(pid, status)) &&
           Clock::now() < windowDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = findWindowNamed(display, windowTitle);
    }
    if (window != 0) {
        const auto pictureTime = Clock::now() + std::chrono::duration<double>(after);
        while ((running = stillRunning(pid, status)) && Clock::now() < pictureTime) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (running && window != 0) {
        const std::vector<unsigned char> rgb = readWindowRgb(display, window, windowWidth, windowHeight);
        if (rgb.empty() || stbi_write_png(output.c_str(), windowWidth, windowHeight, 3, rgb.data(),
                                          windowWidth * 3) == 0) {
            std::fprintf(stderr, "Could not save the picture to %s\n", output.c_str());
        }
        closeWindow(display, window);
    } else if (running) {
        std::fprintf(stderr, "The window \"%s\" did not appear within a minute.\n", windowTitle);
    }
    if (running) {
        // Closed windows end the program; one that hangs is ended here.
        const auto exitDeadline = Clock::now() + std::chrono::seconds(30);
        while ((running = stillRunning(pid, status)) && Clock::now() < exitDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (running) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    stopXvfb(server);
    return exitStatusOf(status);
}
