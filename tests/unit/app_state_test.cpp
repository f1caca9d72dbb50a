/*
 * Pins the values a fresh process starts with, read from the shared app object. Floats are
 * compared exactly and vectors by their bytes, so a different rounding or a negative zero in a
 * vector fails too.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app/app_state.h"

namespace {

bool sameBits(Vec3 a, Vec3 b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(AppState, StartsWithTheStatedValues)
{
    // The shared instances, as nothing in this process has touched them.
    EXPECT_TRUE(sameBits(app.camera.position, {0.0f, 0.0f, 3.0f}));
    EXPECT_TRUE(sameBits(app.camera.front, {0.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(sameBits(app.camera.up, {0.0f, 1.0f, 0.0f}));
    // Just short of 3 pi / 2, the angle that looks along -z.
    EXPECT_EQ(app.camera.yaw, 4.712f);
    EXPECT_EQ(app.camera.pitch, 0.0f);
    EXPECT_EQ(app.camera.fieldOfView, 45.0f);
    EXPECT_EQ(app.camera.lastCursorX, 400.0f);
    EXPECT_EQ(app.camera.lastCursorY, 300.0f);
    EXPECT_TRUE(app.camera.firstCursorEvent);
    EXPECT_FALSE(app.toggles.wireframeHeld);
    EXPECT_EQ(app.toggles.showCubes, 0);
    EXPECT_EQ(app.toggles.renderingType, 1);
    EXPECT_EQ(app.frameClock.deltaTime, 0.0f);
    EXPECT_EQ(app.frameClock.lastFrameTime, 0.0f);
}
