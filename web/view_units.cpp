/*
 * Picks a drawing buffer to suit the screen, and from its width the factor that turns cursor units
 * back into window units.
 */
#include "web/view_units.h"

#include <algorithm>
#include <cmath>

#include "app/viewer_settings.h"

DrawingBuffer drawingBufferFor(double cssWidth, double pixelRatio)
{
    const double devicePixels = cssWidth * pixelRatio;
    // Without the finite test, NaN would fail the comparison and reach the cast to int.
    if (!std::isfinite(devicePixels) || devicePixels <= windowWidth) {
        return {windowWidth, windowHeight};
    }
    // Whole groups of 4 across keep 3 rows for each 4 columns exactly.
    const double groups = std::min(std::round(devicePixels / 4.0), 2.0 * windowWidth / 4.0);
    const int width = std::max(static_cast<int>(groups) * 4, windowWidth);
    return {width, width / 4 * 3};
}

double viewUnitsPerCursorUnit(bool pointerCaptured, int bufferWidth)
{
    if (pointerCaptured || bufferWidth <= 0) {
        return 1.0;
    }
    // A 1600-pixel buffer gives 0.5, so crossing it still counts 800 units.
    return static_cast<double>(windowWidth) / bufferWidth;
}
