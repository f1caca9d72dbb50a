// The real viewer driven by real X key, motion and wheel events.
#include <gtest/gtest.h>

#include "support/viewer_session.h"

namespace {

struct ViewerInput : testing::Test {
    ViewerSession session;
    void SetUp() override { session = startViewerSession(); }
    void TearDown() override { endViewerSession(session); }

    bool sceneInView()
    {
        return waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) > 0.02; });
    }
    bool onlyClearColour()
    {
        return waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) == 0.0; });
    }
};

} // namespace

TEST_F(ViewerInput, TurningAQuarterRightLeavesEmptySpaceAndTurningBackShowsTheScene)
{
    ASSERT_TRUE(sceneInView());
    moveMouse(session, 900, 0); // a quarter turn: nothing stands along +x
    EXPECT_TRUE(onlyClearColour());
    moveMouse(session, -900, 0);
    EXPECT_TRUE(sceneInView());
}

TEST_F(ViewerInput, LookingStraightUpStopsAtTheLimitSoLookingDownReturnsAtOnce)
{
    ASSERT_TRUE(sceneInView());
    // Far more upward motion than the limit allows; the pitch stops just
    // short of straight up, with nothing in view there.
    moveMouse(session, 0, -3000);
    EXPECT_TRUE(onlyClearColour());
    // From the limit, 1.553 radians down is level again at once.
    moveMouse(session, 0, 890);
    EXPECT_TRUE(sceneInView()) << "the pitch had run past its limit";
}

TEST_F(ViewerInput, SSwitchesBetweenQuadsAndCubes)
{
    // Rendering type 2 shows vertex colours: only the quads have a pure red corner.
    tapKey(session, "r");
    ASSERT_TRUE(waitForScreen(session, [](const Screenshot& s) { return redFraction(s) > 0.0005; }));
    tapKey(session, "s");
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) {
        return redFraction(s) == 0.0 && coveredFraction(s) > 0.05;
    }));
    tapKey(session, "s");
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) { return redFraction(s) > 0.0005; }));
}

TEST_F(ViewerInput, RCyclesTheRenderingTypeBackToOne)
{
    // 1: the images (dark emblem, no pure red); 2: vertex colours alone (red
    // corner, nothing dark); 3: vertex colour times the first image (both).
    const auto typeOne = [](const Screenshot& s) {
        return darkFraction(s) > 0.0005 && redFraction(s) == 0.0;
    };
    const auto typeTwo = [](const Screenshot& s) {
        return redFraction(s) > 0.0005 && darkFraction(s) == 0.0;
    };
    const auto typeThree = [](const Screenshot& s) {
        return redFraction(s) > 0.0005 && darkFraction(s) > 0.0005;
    };
    ASSERT_TRUE(waitForScreen(session, typeOne));
    tapKey(session, "r");
    EXPECT_TRUE(waitForScreen(session, typeTwo));
    tapKey(session, "r");
    EXPECT_TRUE(waitForScreen(session, typeThree));
    tapKey(session, "r");
    EXPECT_TRUE(waitForScreen(session, typeOne)) << "after 3 comes 1";
}

TEST_F(ViewerInput, PHeldDrawsLinesAndItsReleaseFillsAgain)
{
    // Looking closely at the centre quad it covers the view when filled.
    ASSERT_TRUE(sceneInView());
    scrollWheel(session, 40); // 45 - 40 = 5 degrees
    ASSERT_TRUE(waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) > 0.9; }));
    pressKey(session, "p");
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) {
        return coveredFraction(s) >= 0.0 && coveredFraction(s) < 0.2;
    })) << "a wireframe covers far fewer pixels";
    releaseKey(session, "p");
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) > 0.9; }));
}

TEST_F(ViewerInput, ScrollingForwardZoomsInAndStopsAtOneDegree)
{
    ASSERT_TRUE(sceneInView());
    // Far past the limit: the view narrows to 1 degree on the centre quad,
    // which then fills it.
    scrollWheel(session, 200);
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) > 0.95; }));
    // Ten back from the 1 degree limit is 11 degrees, still close in; without
    // the limit it would be -149 + 10, a wide and mirrored view.
    scrollWheel(session, -10);
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) { return coveredFraction(s) > 0.5; }));
}

TEST_F(ViewerInput, UpHeldFliesForwardPastTheWholeScene)
{
    ASSERT_TRUE(sceneInView());
    pressKey(session, "Up");
    // At 4.5 units a second the camera passes the farthest quad (z = -15)
    // within a few seconds, leaving everything behind it.
    EXPECT_TRUE(onlyClearColour());
    releaseKey(session, "Up");
}

TEST_F(ViewerInput, EachOtherArrowKeyOnItsOwnFliesItsOwnWay)
{
    // Turned away from the scene, each key alone brings it into view: Left
    // after a quarter turn right, Right after a quarter turn left (both then
    // fly toward -z), Down after a half turn. A key read as another, or not
    // at all, leaves the view empty.
    const struct {
        const char* key;
        int turn;
    } cases[] = {{"Left", 900}, {"Right", -900}, {"Down", 1800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        endViewerSession(session);
        session = startViewerSession();
        ASSERT_TRUE(sceneInView());
        moveMouse(session, c.turn, 0);
        ASSERT_TRUE(onlyClearColour());
        pressKey(session, c.key);
        EXPECT_TRUE(sceneInView());
        releaseKey(session, c.key);
    }
}

TEST_F(ViewerInput, EscapeEndsTheRunWithStatusZero)
{
    pressKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
    releaseKey(session, "Escape");
}

TEST_F(ViewerInput, AStormOfEventsLeavesTheViewerRunningAndSane)
{
    ASSERT_TRUE(sceneInView());
    scrollWheel(session, 3000);
    scrollWheel(session, -3000);
    for (int i = 0; i < 6; ++i) {
        moveMouse(session, 3000, -1500);
        moveMouse(session, -3000, 1500);
    }
    for (const char* key : {"p", "r", "s", "Up", "Down", "Left", "Right", "q", "F1"}) {
        pressKey(session, key);
    }
    for (const char* key : {"p", "r", "s", "Up", "Down", "Left", "Right", "q", "F1"}) {
        releaseKey(session, key);
    }
    // The wheel is at 120 degrees; 75 forward is the starting 45 again. The
    // pitch ended at its lower limit: up to the upper one, then level.
    scrollWheel(session, 75);
    moveMouse(session, 0, -3000);
    moveMouse(session, 0, 890);
    tapKey(session, "s"); // the storm's single S press showed cubes; back to quads
    EXPECT_TRUE(waitForScreen(session, [](const Screenshot& s) {
        const double covered = coveredFraction(s);
        return covered > 0.01 && covered < 0.6;
    })) << "the view is still a sane one";
    tapKey(session, "Escape");
    EXPECT_EQ(waitForExit(session), 0);
}
