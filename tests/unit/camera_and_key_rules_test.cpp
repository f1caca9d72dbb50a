/*
 * Checks the key table, mouse look, zoom and flight rules by calling them on local CameraState and
 * AppToggles values, so the tests need no window and do not depend on one another's order. Results
 * that must match in rounding are compared exactly, some against rows kept in the expected
 * namespace; the others get a tolerance. A closing run of random events checks that the limits
 * hold however the rules are mixed.
 */
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/camera_rules.h"
#include "app/input.h"
#include "unit/expected_maths.h"

namespace {

// The stated constants: 0.1 degree in radians, and the pitch limit.
constexpr float sensitivity = 0.00174532924f;
// A little under pi / 2 (1.5708), so the cosine of the pitch stays above 0 and front never points
// straight up or down.
constexpr float limit = 1.553f;

bool sameBits(Vec3 a, Vec3 b)
{
    // Stricter than ==: 0.0 and -0.0 differ here.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

float length(Vec3 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A camera whose first cursor event has been seen at the window centre.
CameraState trackingCamera()
{
    CameraState camera;
    // The first event leaves yaw and pitch alone and records the position, so a test's next event
    // counts from (400, 300).
    turnCamera(camera, 400.0, 300.0);
    return camera;
}

} // namespace

TEST(KeyTable, EachKeyAndActionRunsAtMostItsOwnRule)
{
    // The fields are wireframeHeld, showCubes and renderingType, in that order. P sets the first
    // while held, S flips the second and R steps the third.
    const AppToggles start{false, 0, 1};
    const struct {
        int key;
        int action;
        bool closes;
        AppToggles expected;
    } cases[] = {
        {GLFW_KEY_ESCAPE, GLFW_PRESS, true, start},
        {GLFW_KEY_ESCAPE, GLFW_RELEASE, false, start},
        {GLFW_KEY_ESCAPE, GLFW_REPEAT, false, start},
        {GLFW_KEY_P, GLFW_PRESS, false, {true, 0, 1}},
        {GLFW_KEY_P, GLFW_RELEASE, false, start},
        {GLFW_KEY_P, GLFW_REPEAT, false, start},
        {GLFW_KEY_R, GLFW_PRESS, false, {false, 0, 2}},
        {GLFW_KEY_R, GLFW_RELEASE, false, start},
        {GLFW_KEY_R, GLFW_REPEAT, false, start},
        {GLFW_KEY_S, GLFW_PRESS, false, {false, 1, 1}},
        {GLFW_KEY_S, GLFW_RELEASE, false, start},
        {GLFW_KEY_S, GLFW_REPEAT, false, start},
        {GLFW_KEY_UP, GLFW_PRESS, false, start},
        {GLFW_KEY_A, GLFW_PRESS, false, start},
        {GLFW_KEY_UNKNOWN, GLFW_PRESS, false, start},
        {GLFW_KEY_P, 7, false, start},
    };
    // Each row starts from a fresh copy, so no rule's effect carries over. The row with action 7,
    // which is neither release (0), press (1) nor repeat (2), must act like no event at all.
    for (const auto& c : cases) {
        AppToggles toggles = start;
        EXPECT_EQ(applyKeyRequestsClose(toggles, c.key, c.action), c.closes) << c.key << "/" << c.action;
        EXPECT_EQ(toggles.wireframeHeld, c.expected.wireframeHeld) << c.key << "/" << c.action;
        EXPECT_EQ(toggles.showCubes, c.expected.showCubes) << c.key << "/" << c.action;
        EXPECT_EQ(toggles.renderingType, c.expected.renderingType) << c.key << "/" << c.action;
    }
}

TEST(KeyTable, RepeatsOfAHeldKeyChangeNothing)
{
    AppToggles toggles;
    applyKeyRequestsClose(toggles, GLFW_KEY_P, GLFW_PRESS);
    for (int i = 0; i < 5; ++i) applyKeyRequestsClose(toggles, GLFW_KEY_P, GLFW_REPEAT);
    EXPECT_TRUE(toggles.wireframeHeld);
    applyKeyRequestsClose(toggles, GLFW_KEY_R, GLFW_PRESS);
    // Five repeats are enough to show: were they taken as presses, 2 would step through 3, 1, 2, 3
    // and end at 1.
    for (int i = 0; i < 5; ++i) applyKeyRequestsClose(toggles, GLFW_KEY_R, GLFW_REPEAT);
    EXPECT_EQ(toggles.renderingType, 2);
}

// Both keys are pressed in each round, so the table also shows that neither disturbs the other.
TEST(KeyTable, RCyclesOneTwoThreeAndSAlternates)
{
    AppToggles toggles;
    const int types[] = {2, 3, 1, 2, 3, 1};
    const int meshes[] = {1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) {
        applyKeyRequestsClose(toggles, GLFW_KEY_R, GLFW_PRESS);
        applyKeyRequestsClose(toggles, GLFW_KEY_S, GLFW_PRESS);
        EXPECT_EQ(toggles.renderingType, types[i]);
        EXPECT_EQ(toggles.showCubes, meshes[i]);
    }
}

TEST(KeyTable, PPressedAndReleasedInOnePollLeavesWireframeOff)
{
    AppToggles toggles;
    applyKeyRequestsClose(toggles, GLFW_KEY_P, GLFW_PRESS);
    // The release has the last word, even with no frame drawn between the two.
    applyKeyRequestsClose(toggles, GLFW_KEY_P, GLFW_RELEASE);
    EXPECT_FALSE(toggles.wireframeHeld);
}

TEST(MouseLook, FirstEventTurnsNothingButRecomputesFront)
{
    // Counted as a movement from the stored (400, 300), the far positions would swing the view;
    // the first event must not do that.
    for (const double position : {0.0, 400.0, -12345.0, 16777216.0}) {
        CameraState camera;
        turnCamera(camera, position, -position);
        EXPECT_FALSE(camera.firstCursorEvent);
        EXPECT_EQ(camera.yaw, 4.712f);
        EXPECT_EQ(camera.pitch, 0.0f);
        EXPECT_EQ(camera.lastCursorX, static_cast<float>(position));
        EXPECT_EQ(camera.lastCursorY, static_cast<float>(-position));
        // 4.712 is a little short of 3 pi / 2, so front leans slightly toward -x.
        EXPECT_LT(camera.front.x, 0.0f);
        EXPECT_GT(camera.front.x, -0.001f);
        EXPECT_EQ(camera.front.y, 0.0f);
        EXPECT_NEAR(camera.front.z, -1.0f, 1e-6f);
    }
}

TEST(MouseLook, SamePositionAgainChangesNothing)
{
    CameraState camera = trackingCamera();
    const CameraState before = camera;
    turnCamera(camera, 400.0, 300.0);
    EXPECT_EQ(camera.yaw, before.yaw);
    EXPECT_EQ(camera.pitch, before.pitch);
}

TEST(MouseLook, RightTurnsRightUpLooksUpAndNineHundredUnitsTurnAQuarter)
{
    CameraState camera = trackingCamera();
    turnCamera(camera, 1300.0, 300.0);
    EXPECT_NEAR(camera.yaw, 4.712f + 1.5707964f, 1e-5f);
    // From looking along -z, a quarter turn right looks along +x.
    EXPECT_NEAR(camera.front.x, 1.0f, 1e-5f);
    // Wider than the bound on x, as the starting yaw's shortfall of 0.00039 from 3 pi / 2 shows up
    // in z after the turn.
    EXPECT_NEAR(camera.front.z, 0.0f, 1e-3f);

    // Screen y grows downward, so going from 300 to 200 raises the pitch, by 100 * 0.00174532924 =
    // 0.1745.
    turnCamera(camera, 1300.0, 200.0); // the mouse moves up the screen
    EXPECT_NEAR(camera.pitch, 100 * sensitivity, 1e-7f);
    EXPECT_GT(camera.front.y, 0.0f);
    EXPECT_NEAR(length(camera.front), 1.0f, 1e-6f);
}

TEST(MouseLook, DifferencesAreTakenInDoublePrecision)
{
    CameraState camera = trackingCamera();
    // 400.3 - 400 in single precision would be 0.2999878; in double it rounds to 0.3.
    turnCamera(camera, 400.3, 300.0);
    EXPECT_EQ(camera.yaw, 4.712f + 0.3f * sensitivity);
    EXPECT_EQ(camera.lastCursorX, 400.3f);

    // Far out, where a single-precision position has lost the half: 2^24
    // then 2^24 + 1.5 is a difference of 1.5, not of 2.
    CameraState far;
    turnCamera(far, 16777216.0, -16777216.0);
    // 2^24 is exact in single precision, so the stored position loses nothing. y runs the other
    // way, so the pitch rises by the same 1.5 units.
    turnCamera(far, 16777217.5, -16777217.5);
    EXPECT_EQ(far.yaw, 4.712f + 1.5f * sensitivity);
    EXPECT_EQ(far.pitch, 0.0f + 1.5f * sensitivity);
}

TEST(MouseLook, YawPitchAndFrontRoundAsStatedBitForBit)
{
    // Through a yaw near 0, where cos is close to 1, and around the pitch limit.
    CameraState camera;
    // One camera takes the rows in turn, so each expected value builds on the rows before it;
    // moving or removing a row upsets those after it.
    for (const auto& row : expected::mouseLookRows) {
        turnCamera(camera, row.x, row.y);
        EXPECT_EQ(camera.yaw, row.yaw) << row.x << ", " << row.y;
        EXPECT_EQ(camera.pitch, row.pitch) << row.x << ", " << row.y;
        EXPECT_TRUE(sameBits(camera.front, row.front)) << row.x << ", " << row.y;
    }
}

TEST(MouseLook, PitchStopsAtTheLimitWithNoOvershootToWorkOff)
{
    CameraState camera = trackingCamera();
    turnCamera(camera, 400.0, 300.0 - 5000.0);
    EXPECT_EQ(camera.pitch, limit);
    turnCamera(camera, 400.0, 300.0 - 9000.0);
    EXPECT_EQ(camera.pitch, limit) << "further upward movement has no effect";
    // The clamped events must still have updated the last position: from -8700 to -8690 is 10
    // units down, and the pitch leaves the limit by just that. An unclamped sum would have reached
    // 15.7 and need thousands of units to come back.
    turnCamera(camera, 400.0, 300.0 - 8990.0);
    EXPECT_EQ(camera.pitch, limit - 10.0f * sensitivity) << "down acts at once";

    turnCamera(camera, 400.0, 100000.0);
    EXPECT_EQ(camera.pitch, -limit);
    EXPECT_GT(camera.front.y, -1.0f);
    EXPECT_NEAR(length(camera.front), 1.0f, 1e-6f);

    // Landing exactly on the limit keeps it.
    camera.pitch = limit;
    // The cursor is already at 100000, so the difference is 0 and the clamp alone acts on the
    // pitch.
    turnCamera(camera, 400.0, 100000.0);
    EXPECT_EQ(camera.pitch, limit);
}

TEST(Zoom, FieldOfViewStaysWithinOneAndOneHundredTwenty)
{
    // The result is start minus yoffset, held to 1 to 120: 45 - 50 = -5 gives 1 and 45 + 100 = 145
    // gives 120.
    const struct {
        float start;
        double yoffset;
        float expected;
    } cases[] = {
        {45.0f, 50.0, 1.0f},    {45.0f, -100.0, 120.0f}, {1.0f, 0.0, 1.0f},
        {120.0f, 0.0, 120.0f},  {2.0f, 1.0, 1.0f},       {119.0f, -1.0, 120.0f},
        {45.0f, 0.0, 45.0f},    {45.0f, 1.0, 44.0f},     {45.0f, -0.5, 45.5f},
        {1.0f, 1e9, 1.0f},      {120.0f, -1e9, 120.0f},
        // yoffset is rounded first: 118.5000004 is 118.5 in single precision.
        {120.0f, 118.5000004, 1.5f},
        // Just inside the bounds nothing is clamped.
        {110.0f, -9.5, 119.5f}, {2.0f, 0.75, 1.25f},
    };
    for (const auto& c : cases) {
        CameraState camera;
        camera.fieldOfView = c.start;
        zoomCamera(camera, c.yoffset);
        EXPECT_EQ(camera.fieldOfView, c.expected) << c.start << " - " << c.yoffset;
    }
}

TEST(Flight, ArrowKeysMoveAtFourAndAHalfUnitsPerSecond)
{
    // Keys are listed as up, down, left, right. At 4.5 units a second, 0.1 s gives the 0.45 seen
    // below; opposite keys cancel.
    const struct {
        const char* what;
        MovementKeys keys;
        Vec3 expected; // after 0.1 s from (0, 0, 3) looking along -z
    } cases[] = {
        {"up", {true, false, false, false}, {0, 0, 3 - 0.45f}},
        {"down", {false, true, false, false}, {0, 0, 3 + 0.45f}},
        {"left", {false, false, true, false}, {-0.45f, 0, 3}},
        {"right", {false, false, false, true}, {0.45f, 0, 3}},
        {"up and down", {true, true, false, false}, {0, 0, 3}},
        {"left and right", {false, false, true, true}, {0, 0, 3}},
        {"up and right", {true, false, false, true}, {0.45f, 0, 3 - 0.45f}},
        {"all four", {true, true, true, true}, {0, 0, 3}},
    };
    for (const auto& c : cases) {
        CameraState camera;
        moveCamera(camera, 0.1f, c.keys);
        EXPECT_NEAR(camera.position.x, c.expected.x, 1e-6f) << c.what;
        EXPECT_NEAR(camera.position.y, c.expected.y, 1e-6f) << c.what;
        EXPECT_NEAR(camera.position.z, c.expected.z, 1e-6f) << c.what;
    }
    CameraState camera;
    moveCamera(camera, 0.1f, {true, false, false, true});
    const Vec3 step = {camera.position.x, camera.position.y, camera.position.z - 3.0f};
    // Two keys add their full steps: 0.45 * sqrt(2) is 0.636, where a normalised direction would
    // give 0.45.
    EXPECT_NEAR(length(step), 0.45f * std::sqrt(2.0f), 1e-6f) << "not normalised";
}

TEST(Flight, EachKeysStepRoundsAsStatedBitForBit)
{
    // A pitched, turned camera: sideways steps stay horizontal and whole.
    const Vec3 front = expected::flightFront;
    for (const auto& row : expected::flightRows) {
        CameraState camera;
        camera.front = front;
        camera.position = expected::flightStart;
        moveCamera(camera, expected::flightDeltaTime, row.keys);
        EXPECT_TRUE(sameBits(camera.position, row.position)) << row.key;
    }
    CameraState sideways;
    sideways.front = front;
    // The cross product of a pitched front and up is shorter than 1, by the cosine of the pitch;
    // unless it is normalised, the sideways step would shrink with it.
    moveCamera(sideways, 1.0f, {false, false, false, true});
    EXPECT_NEAR(length({sideways.position.x, sideways.position.y, sideways.position.z - 3.0f}), 4.5f, 1e-5f)
        << "a pitched camera still steps 4.5 units sideways in a second";
}

TEST(Flight, DistanceDependsOnTimeNotOnFrameCount)
{
    CameraState oneFrame, manyFrames;
    moveCamera(oneFrame, 1.0f, {true, false, false, false});
    // 250 frames of 0.004 s make the same second. Each addition rounds, hence the wider tolerance
    // on the sum.
    for (int i = 0; i < 250; ++i) moveCamera(manyFrames, 0.004f, {true, false, false, false});
    EXPECT_NEAR(oneFrame.position.z, 3.0f - 4.5f, 1e-6f);
    EXPECT_NEAR(manyFrames.position.z, oneFrame.position.z, 1e-4f);
}

TEST(Flight, ZeroDeltaMovesNothingAndUpFollowsThePitch)
{
    CameraState camera;
    moveCamera(camera, 0.0f, {true, true, true, true});
    EXPECT_EQ(camera.position.x, 0.0f);
    EXPECT_EQ(camera.position.y, 0.0f);
    EXPECT_EQ(camera.position.z, 3.0f);

    camera = trackingCamera();
    turnCamera(camera, 400.0, 0.0); // look up by 300 units
    moveCamera(camera, 1.0f, {true, false, false, false});
    // 300 units are 0.5236 radians, or 30 degrees, whose sine is 0.5, so one second climbs 2.25
    // units.
    EXPECT_NEAR(camera.position.y, 4.5f * std::sin(300 * sensitivity), 1e-4f);
}

TEST(Invariants, HoldAfterAStormOfEvents)
{
    // A fixed seed, so a failing event number comes up again on the next run of the same build.
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> position(-1e7, 1e7);
    std::uniform_real_distribution<double> scroll(-500.0, 500.0);
    std::uniform_int_distribution<int> pick(0, 5);
    const int keys[] = {GLFW_KEY_P, GLFW_KEY_R, GLFW_KEY_S, GLFW_KEY_ESCAPE, GLFW_KEY_UP, GLFW_KEY_Q};
    CameraState camera;
    AppToggles toggles;
    for (int i = 0; i < 20000; ++i) {
        // pick gives 0 to 5, so flight, taking 4 and 5, gets a third of the events. Case 0 jumps
        // anywhere; case 1 nudges the cursor from its last place, so that the pitch also moves
        // between its limits.
        switch (pick(random)) {
        case 0: turnCamera(camera, position(random), position(random)); break;
        case 1: turnCamera(camera, camera.lastCursorX + scroll(random), camera.lastCursorY + scroll(random)); break;
        case 2: zoomCamera(camera, scroll(random)); break;
        // The action is 0, 1 or 2: release, press or repeat.
        case 3: applyKeyRequestsClose(toggles, keys[pick(random)], pick(random) % 3); break;
        default:
            moveCamera(camera, 0.01f, {pick(random) < 3, pick(random) < 3, pick(random) < 3, pick(random) < 3});
        }
        // ASSERT stops at the first event that breaks a rule, before later ones can bury it.
        ASSERT_LE(std::fabs(camera.pitch), limit) << "event " << i;
        ASSERT_NEAR(length(camera.front), 1.0f, 1e-5f) << "event " << i;
        ASSERT_GE(camera.fieldOfView, 1.0f) << "event " << i;
        ASSERT_LE(camera.fieldOfView, 120.0f) << "event " << i;
        ASSERT_TRUE(toggles.renderingType >= 1 && toggles.renderingType <= 3) << "event " << i;
        ASSERT_TRUE(toggles.showCubes == 0 || toggles.showCubes == 1) << "event " << i;
    }
}
