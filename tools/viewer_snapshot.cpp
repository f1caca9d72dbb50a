// Takes a picture of the running viewer's window, then closes it with Escape.
//   viewer_snapshot [--after SECONDS] [--tap KEY]... [--hold KEY] OUTPUT.png
// Waits for the window, gives it focus, taps the keys in order, holds the
// held key while it waits and takes the picture, then presses Escape.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/viewer_settings.h"
#include "tools/x_input.h"
#include "tools/x_window.h"

namespace {

void pauseFor(double seconds)
{
    // A duration of double keeps fractions of a second, so 0.05 waits 50 milliseconds.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--after SECONDS] [--tap KEY]... [--hold KEY] OUTPUT.png\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    double after = 3.0;
    std::vector<std::string> taps;
    std::string hold;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without a value, fails this test and falls through to the usage
        // message, because its leading dashes also bar it from being the output name. A second
        // output name ends there too.
        if ((arg == "--after" || arg == "--tap" || arg == "--hold") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--after") after = std::atof(value.c_str());
            // Taps add up in the order given, while a repeated --after or --hold replaces the
            // earlier value.
            if (arg == "--tap") taps.push_back(value);
            if (arg == "--hold") hold = value;
        } else if (output.empty() && arg.rfind("--", 0) != 0) {
            output = arg;
        } else {
            return usage(argv[0]);
        }
    }
    if (output.empty()) {
        return usage(argv[0]);
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "Cannot connect to the X display; is DISPLAY set?\n");
        return 1;
    }
    const Window window = waitForWindowNamed(display, windowTitle, 60.0);
    if (window == 0) {
        std::fprintf(stderr, "The viewer's window did not appear within a minute.\n");
        return 1;
    }
    // XTest keys go to whichever window has the focus, so this must come before the first key; the
    // pause gives the change time to take effect.
    focusWindow(display, window);
    pauseFor(0.2);
    for (const std::string& key : taps) {
        sendKey(display, key.c_str(), true);
        // Press and release are kept apart because a program that samples keys once a frame can
        // miss a tap that begins and ends between two samples.
        pauseFor(0.05);
        sendKey(display, key.c_str(), false);
        pauseFor(0.1);
    }
    // Pressed once and left down through the wait and the picture, so the picture shows the key's
    // effect.
    if (!hold.empty()) sendKey(display, hold.c_str(), true);
    pauseFor(after);
    const std::vector<unsigned char> rgb = readWindowRgb(display, window, windowWidth, windowHeight);
    // The held key is released before Escape, so that it does not stay down on the server after
    // this program ends.
    if (!hold.empty()) sendKey(display, hold.c_str(), false);
    sendKey(display, "Escape", true);
    sendKey(display, "Escape", false);
    XCloseDisplay(display);
    // Checked only after Escape was sent, so the viewer is told to close even when the picture
    // failed.
    if (rgb.empty() || stbi_write_png(output.c_str(), windowWidth, windowHeight, 3, rgb.data(), windowWidth * 3) == 0) {
        std::fprintf(stderr, "Could not save the picture to %s\n", output.c_str());
        return 1;
    }
    return 0;
}
