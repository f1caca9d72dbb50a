/*
 * Finds windows by walking the X window tree, and focuses, closes or photographs the one it is
 * given. The searches share one depth-first walk that takes its test as a parameter, and return 0
 * when nothing matches. Callers must check for that before passing the result on, since the other
 * functions use the window as it comes.
 */
#include "tools/x_window.h"

#include <chrono>
#include <thread>

#include <X11/Xutil.h>

namespace {

std::vector<Window> childrenOf(Display* display, Window parent)
{
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    // Xlib allocates the child array, so it is copied and freed here; a window without children
    // gives an empty list.
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count) != 0 && children != nullptr) {
        list.assign(children, children + count);
        XFree(children);
    }
    return list;
}

bool isViewableAndNamed(Display* display, Window window, const std::string& name)
{
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) == 0 || windowName == nullptr) {
        return false;
    }
    XWindowAttributes attributes;
    // The name must match exactly, and attributes are read only if it does. IsViewable also
    // requires every ancestor to be mapped, so a window that exists but is not yet shown does not
    // count.
    const bool matches = name == windowName && XGetWindowAttributes(display, window, &attributes) != 0 &&
                         attributes.map_state == IsViewable;
    XFree(windowName);
    return matches;
}

// The first window below parent, depth first, for which matches holds.
template <typename Matches>
Window findBelow(Display* display, Window parent, Matches matches)
{
    // A child is tested before its own descendants, and its whole subtree before the next sibling.
    for (const Window child : childrenOf(display, parent)) {
        if (matches(child)) {
            return child;
        }
        if (const Window found = findBelow(display, child, matches)) {
            return found;
        }
    }
    return 0;
}

} // namespace

Window findWindowNamed(Display* display, const std::string& name)
{
    return findBelow(display, DefaultRootWindow(display),
                     [&](Window window) { return isViewableAndNamed(display, window, name); });
}

Window waitForWindowNamed(Display* display, const std::string& name, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The first search comes before the deadline is looked at, so a wait of zero seconds still
    // searches once.
    Window window = findWindowNamed(display, name);
    while (window == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = findWindowNamed(display, name);
    }
    return window;
}

void focusWindow(Display* display, Window window)
{
    // X reports an error if the window is not viewable, which findWindowNamed has checked for the
    // windows it returns. If the window later goes away, focus passes to its parent.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

Window findCanvas(Display* display, Window window, int width, int height)
{
    const auto hasTheSize = [&](Window candidate) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, candidate, &attributes) != 0 && attributes.width == width &&
               attributes.height == height;
    };
    // The window itself is tried first, then those below it; both sides must match exactly.
    return hasTheSize(window) ? window : findBelow(display, window, hasTheSize);
}

// Asks the program to close by the message a window manager sends for the close button, leaving it
// to shut down in its own way.
void closeWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, whatever their size in memory.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

std::vector<unsigned char> readWindowRgb(Display* display, Window window, int width, int height)
{
    std::vector<unsigned char> rgb;
    // The window must be viewable and the requested area must lie within it and on the screen, or
    // X reports an error.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return rgb;
    }
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x336699
            // gives 0x33, 0x66, 0x99. A visual with another channel order would come out with its
            // colours swapped.
            rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 0xff));
            rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 0xff));
            rgb.push_back(static_cast<unsigned char>(pixel & 0xff));
        }
    }
    XDestroyImage(image);
    return rgb;
}
