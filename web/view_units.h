#pragma once

// The browser's view in the viewer's units. The viewer's rules count units
// of its 800x600 window, whatever the screen: the drawing buffer is chosen
// for the screen, and the cursor is scaled back to those units.

struct DrawingBuffer {
    int width = 0;
    int height = 0;
};

// The drawing buffer of a view shown cssWidth CSS pixels wide, at
// pixelRatio device pixels to the CSS pixel: as many pixels as the view
// covers on the screen, 4:3 (its width a multiple of 4), never fewer than
// 800x600 and at most 1600x1200. 800x600 when the size is unknown.
DrawingBuffer drawingBufferFor(double cssWidth, double pixelRatio);

// The view units in one unit of GLFW's cursor report. GLFW reports a free
// pointer in drawing-buffer pixels; for a captured one it adds the
// browser's motion in CSS pixels, the screen's own units, as the desktop's
// cursor is reported in screen units.
double viewUnitsPerCursorUnit(bool pointerCaptured, int bufferWidth);
