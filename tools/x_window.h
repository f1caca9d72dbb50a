#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

// Small helpers for a real window on an X server, with nothing but Xlib:
// find it, give it focus, read back its pixels, ask it to close. Shared by
// the tests, the tools and the benchmark; real input is in x_input.h.

// The viewable window with this exact name, or 0.
Window findWindowNamed(Display* display, const std::string& name);
// Polls for the window until it is viewable or the seconds pass; 0 on timeout.
Window waitForWindowNamed(Display* display, const std::string& name, double seconds);
void focusWindow(Display* display, Window window);
// What the window draws into: the window itself when it has this size, or
// else its first descendant that has (Wine keeps the GL surface in a child
// inside a frame of its own). 0 when there is none.
Window findCanvas(Display* display, Window window, int width, int height);

// Asks the window to close, as a window manager does when its close button
// is used (WM_DELETE_WINDOW).
void closeWindow(Display* display, Window window);

// The window's pixels as tightly packed RGB, top row first; empty on failure.
std::vector<unsigned char> readWindowRgb(Display* display, Window window, int width, int height);
