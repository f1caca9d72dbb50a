// The browser's view in the viewer's units: the drawing buffer chosen for
// the screen, and the cursor's reports scaled back to 800x600 units.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "web/view_units.h"

namespace {

struct BufferCase {
    double cssWidth;
    double pixelRatio;
    int width;
    int height;
};

class DrawingBufferTest : public testing::TestWithParam<BufferCase> {};

TEST_P(DrawingBufferTest, CoversTheViewsDevicePixelsAtFourToThree)
{
    const BufferCase c = GetParam();
    const DrawingBuffer buffer = drawingBufferFor(c.cssWidth, c.pixelRatio);
    EXPECT_EQ(buffer.width, c.width) << c.cssWidth << " CSS px at " << c.pixelRatio;
    EXPECT_EQ(buffer.height, c.height) << c.cssWidth << " CSS px at " << c.pixelRatio;
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Screens, DrawingBufferTest,
    testing::Values(
        // A desktop at one device pixel per CSS pixel: the window's own size.
        BufferCase{800, 1, 800, 600},
        // A HiDPI desktop or a tablet at 2: twice across, the most there is.
        BufferCase{800, 2, 1600, 1200},
        // A phone at 3, the view 374 CSS px wide: 1122 device px, to whole
        // groups of 4 across.
        BufferCase{374, 3, 1124, 843},
        // Held sideways, 498 CSS px wide: 1494.
        BufferCase{498, 3, 1496, 1122},
        BufferCase{720, 2, 1440, 1080},
        BufferCase{1000, 1.25, 1252, 939},
        // Never fewer pixels than the window's own, never more than twice.
        BufferCase{374, 1, 800, 600},
        BufferCase{390, 2, 800, 600},
        BufferCase{800.5, 1, 800, 600},
        BufferCase{802, 1, 804, 603},
        BufferCase{804, 1, 804, 603},
        BufferCase{600, 3, 1600, 1200},
        BufferCase{1599, 1, 1600, 1200},
        BufferCase{4000, 4, 1600, 1200},
        // A size the page could not tell: the window's own.
        BufferCase{0, 3, 800, 600},
        BufferCase{-800, 2, 800, 600},
        BufferCase{800, 0, 800, 600},
        BufferCase{notANumber, 2, 800, 600},
        BufferCase{800, notANumber, 800, 600},
        BufferCase{infinity, 2, 800, 600}));

TEST(CursorUnitsTest, AFreePointerCountsDrawingBufferPixelsAsViewUnits)
{
    EXPECT_EQ(viewUnitsPerCursorUnit(false, 800), 1.0);
    EXPECT_EQ(viewUnitsPerCursorUnit(false, 1600), 0.5);
    EXPECT_EQ(viewUnitsPerCursorUnit(false, 1124), 800.0 / 1124.0);
}

TEST(CursorUnitsTest, ACapturedPointerMovesInTheScreensOwnUnits)
{
    EXPECT_EQ(viewUnitsPerCursorUnit(true, 800), 1.0);
    EXPECT_EQ(viewUnitsPerCursorUnit(true, 1600), 1.0);
}

} // namespace
