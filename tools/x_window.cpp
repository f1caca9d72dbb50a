#include "tools/x_window.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Window findBelow(Display* display, Window parent, const std::string& name)
{
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* windowName = nullptr;
        if (XFetchName(display, children[i], &windowName) != 0 && windowName != nullptr) {
            XWindowAttributes attributes;
            if (name == windowName && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(windowName);
        }
        if (found == 0) {
            found = findBelow(display, children[i], name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

} // namespace

Window findWindowNamed(Display* display, const std::string& name)
{
    return findBelow(display, DefaultRootWindow(display), name);
}

Window waitForWindowNamed(Display* display, const std::string& name, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Window window = findWindowNamed(display, name);
    while (window == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = findWindowNamed(display, name);
    }
    return window;
}

void focusWindow(Display* display, Window window)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

Window findCanvas(Display* display, Window window, int width, int height)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return 0;
    }
    if (attributes.width == width && attributes.height == height) {
        return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = findCanvas(display, children[i], width, height);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

void sendKey(Display* display, const char* keyName, bool press)
{
    const KeySym symbol = XStringToKeysym(keyName);
    if (symbol == NoSymbol) {
        throw std::runtime_error(std::string("unknown key ") + keyName);
    }
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), press ? True : False, CurrentTime);
    XSync(display, False);
}

void sendRelativeMotion(Display* display, int dx, int dy)
{
    XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
    XSync(display, False);
}

bool pointerIsAt(Display* display, Window window, int x, int y)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) != 0 &&
           windowX == x && windowY == y;
}

void sendWheel(Display* display, int clicks)
{
    const unsigned button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < (clicks > 0 ? clicks : -clicks); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
}

std::vector<unsigned char> readWindowRgb(Display* display, Window window, int width, int height)
{
    std::vector<unsigned char> rgb;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return rgb;
    }
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 0xff));
            rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 0xff));
            rgb.push_back(static_cast<unsigned char>(pixel & 0xff));
        }
    }
    XDestroyImage(image);
    return rgb;
}
