#pragma once

#include <X11/Xlib.h>

// Real input through the XTest extension, as a person's keyboard, mouse and
// wheel would give it. For the tests, the picture tool and the benchmark.

// Keys by X keysym name ("Escape", "Up", "p").
void sendKey(Display* display, const char* keyName, bool press);
void sendRelativeMotion(Display* display, int dx, int dy);
// Whether the pointer stands at (x, y) in the window's coordinates.
bool pointerIsAt(Display* display, Window window, int x, int y);
// Positive clicks scroll forward (button 4), negative back (button 5).
void sendWheel(Display* display, int clicks);
