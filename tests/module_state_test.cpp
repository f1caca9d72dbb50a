/*
 * Pins the starting values of the shared camera, toggles and frame clock. The checks hold only if
 * they run before anything else in the process changes those objects.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "app/module_state.h"

namespace {

bool sameBits(Vec3 a, Vec3 b)
{
    // Comparing bytes is stricter than ==: -0.0f and 0.0f compare equal as floats but differ here.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(ModuleState, StartsWithTheStatedValues)
{
    // The shared instances, as nothing in this process has touched them.
    EXPECT_TRUE(sameBits(camera.position, {0.0f, 0.0f, 3.0f}));
    EXPECT_TRUE(sameBits(camera.front, {0.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(sameBits(camera.up, {0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(camera.yaw, 4.712f);
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.fieldOfView, 45.0f);
    EXPECT_EQ(camera.lastCursorX, 400.0f);
    EXPECT_EQ(camera.lastCursorY, 300.0f);
    EXPECT_TRUE(camera.firstCursorEvent);
    EXPECT_FALSE(toggles.wireframeHeld);
    EXPECT_EQ(toggles.showCubes, 0);
    EXPECT_EQ(toggles.renderingType, 1);
    EXPECT_EQ(frameClock.deltaTime, 0.0f);
    EXPECT_EQ(frameClock.lastFrameTime, 0.0f);
}
