#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

// Small helpers for driving a real window on an X server: find it, give it
// focus, send it real input through XTest, and read back its pixels. Shared
// by the tests, the picture tool and the benchmark.

// The viewable window with this exact name, or 0.
Window findWindowNamed(Display* display, const std::string& name);
// Polls for the window until it is viewable or the seconds pass; 0 on timeout.
Window waitForWindowNamed(Display* display, const std::string& name, double seconds);
void focusWindow(Display* display, Window window);
// What the window draws into: the window itself when it has this size, or
// else its first descendant that has (Wine keeps the GL surface in a child
// inside a frame of its own). 0 when there is none.
Window findCanvas(Display* display, Window window, int width, int height);

// Keys by X keysym name ("Escape", "Up", "p").
void sendKey(Display* display, const char* keyName, bool press);
void sendRelativeMotion(Display* display, int dx, int dy);
// Whether the pointer stands at (x, y) in the window's coordinates.
bool pointerIsAt(Display* display, Window window, int x, int y);
// Positive clicks scroll forward (button 4), negative back (button 5).
void sendWheel(Display* display, int clicks);

// The window's pixels as tightly packed RGB, top row first; empty on failure.
std::vector<unsigned char> readWindowRgb(Display* display, Window window, int width, int height);
