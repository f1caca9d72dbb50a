/*
 * Sends keys, pointer motion and wheel clicks as XTest events, and reads the pointer's position
 * back. Each sender ends with XSync, so the server has processed the input before the call
 * returns.
 */
#include "tools/x_input.h"

#include <stdexcept>
#include <string>

#include <X11/extensions/XTest.h>

void sendKey(Display* display, const char* keyName, bool press)
{
    // An unknown name throws before any event is sent.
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
    // XQueryPointer returns zero when the pointer is on another screen, where window coordinates
    // mean nothing.
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) != 0 &&
           windowX == x && windowY == y;
}

void sendWheel(Display* display, int clicks)
{
    const unsigned button = clicks > 0 ? 4 : 5;
    // One click is a press and a release: -3 sends button 5 three times, and 0 sends nothing.
    for (int i = 0; i < (clicks > 0 ? clicks : -clicks); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
}
