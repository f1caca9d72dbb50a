/*
 * Checks the vector, matrix and placement maths in two ways. Some results are compared within a
 * tolerance with a separate double-precision calculation, which shows that the formula is right.
 * Others are compared bit for bit with stored rows, which fixes the order of operations and the
 * points of rounding, so even a harmless-looking rearrangement of the arithmetic can fail them.
 * Matrices are row-major and act on column vectors: element (row, col) is m[4 * row + col], and a
 * translation sits in elements 3, 7 and 11.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "math/mat4.h"
#include "math/vec3.h"
#include "render/placements.h"
#include "unit/expected_maths.h"


namespace {

constexpr double pi = 3.14159265358979323846;

// An independent double-precision reference for the matrix maths.
struct DMat {
    // Laid out like Mat4, so that expectNear can compare the two index by index.
    double m[16];
};

// Rotation by an angle in radians about an axis, from the axis-angle formula. The axis is used as
// given, so one that is not of unit length also scales the result, as it does in mat4Rotate.
DMat dmatRotation(double angle, double x, double y, double z)
{
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return {{x * x * t + c, x * y * t - z * s, x * z * t + y * s, 0,
             x * y * t + z * s, y * y * t + c, y * z * t - x * s, 0,
             x * z * t - y * s, y * z * t + x * s, z * z * t + c, 0,
             0, 0, 0, 1}};
}

// Returns a times b, so on a column vector b acts first and a second.
DMat dmatMultiply(const DMat& a, const DMat& b)
{
    // The sums below are added onto these elements, so they have to start at zero.
    DMat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
    return r;
}

// The tolerance is absolute. A reported element e is row e / 4, column e % 4.
void expectNear(const Mat4& actual, const DMat& expected, double tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// Stricter than comparing with ==: 0.0 and -0.0 count as different, and a last-bit rounding
// difference fails.
bool sameBits(const Mat4& a, const Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// The scene's ten placements: where each stands and the axis it spins about.
const float statedPositions[10][3] = {
    {0.0f, 0.0f, 0.0f},   {2.0f, 5.0f, -15.0f}, {-1.5f, -2.2f, -2.5f}, {-3.8f, -2.0f, -12.3f},
    {2.4f, -0.4f, -3.5f}, {-1.7f, 3.0f, -7.5f}, {1.3f, -2.0f, -2.5f},  {1.5f, 2.0f, -2.5f},
    {1.5f, 0.2f, -1.5f},  {-1.3f, 1.0f, -1.5f}};
// Row i goes with row i of the positions. The tables are kept here apart from the ones
// placementModel uses, so that a value changed there shows up as a mismatch.
const float statedAxes[10][3] = {
    {-0.618f, 0.471f, 0.630f}, {0.061f, -0.979f, 0.193f},  {-0.061f, 0.988f, -0.141f},
    {0.849f, -0.328f, 0.413f}, {0.201f, 0.933f, 0.298f},   {-0.488f, 0.859f, -0.154f},
    {-0.439f, -0.570f, -0.695f}, {-0.157f, 0.793f, -0.589f}, {0.424f, 0.727f, 0.541f},
    {-0.461f, 0.384f, 0.800f}};

// A matrix with no special structure, to show operations do not assume one.
const Mat4 arbitrary = {{0.3f, -1.25f, 2.5f, 7.0f,
                         -0.5f, 0.75f, 1.5f, -3.0f,
                         4.0f, 0.125f, -2.0f, 0.5f,
                         0.25f, -0.5f, 1.0f, 2.0f}};

} // namespace

TEST(Vec3, CrossDotAndNormalize)
{
    // x cross y giving +z fixes the order of the operands; swapped, z would be -1.
    const Vec3 c = vec3Cross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.z, 1.0f);
    // 4 - 10 + 18 = 12, with no rounding along the way.
    EXPECT_EQ(vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);

    // A 3-4-5 triangle: the length is 5, so the result is 0.6 and 0.8.
    const Vec3 n = vec3Normalize({3, 0, 4});
    EXPECT_NEAR(n.x, 0.6f, 1e-7f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_NEAR(n.z, 0.8f, 1e-7f);

    const Vec3 unit = vec3Normalize({0.6f, 0.0f, 0.8f});
    EXPECT_NEAR(unit.x, 0.6f, 1e-7f);
    EXPECT_NEAR(unit.z, 0.8f, 1e-7f);
}

TEST(Vec3, DotAndNormalizeRoundAsStated)
{
    // The dot product sums x and y first; summed the other way these differ.
    EXPECT_EQ(vec3Dot({1e8f, -1e8f, 1.0f}, {1.0f, 1.0f, 1.0f}), 1.0f);
    // Floats near 1e8 are 8 apart, so 1 + 1e8 rounds back to 1e8 and the sum ends at 0. Summing y
    // and z first would give 1.
    EXPECT_EQ(vec3Dot({1.0f, 1e8f, -1e8f}, {1.0f, 1.0f, 1.0f}), 0.0f);
    // One division and three multiplications, from a double square root.
    for (const auto& row : expected::normalizeRows) {
        const Vec3 got = vec3Normalize(row.in);
        EXPECT_EQ(std::memcmp(&got, &row.out, sizeof got), 0) << row.in.x << " " << row.in.y << " " << row.in.z;
    }
}

TEST(Mat4LookAt, StartingCameraIsATranslationByMinusThree)
{
    const Mat4 view = mat4LookAt({0, 0, 3}, {0, 0, -1}, {0, 1, 0});
    const Mat4 expected = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1}};
    for (int i = 0; i < 16; ++i) {
        // This compares values, so a zero of either sign passes.
        EXPECT_EQ(view.m[i], expected.m[i]) << "element " << i;
    }
}

TEST(Mat4LookAt, FrontIsNotNormalisedButTheSideAxesAre)
{
    // The third row of the view is the negated front, here (0, 0, 2), so a front of length 2 shows
    // up as a row of length 2.
    const Mat4 view = mat4LookAt({1, 2, 3}, {0, 0, -2}, {0, 1, 0});
    // Measures the first three elements of a row. The fourth is the translation and is left out.
    const auto rowLength = [&](int r) {
        return std::sqrt(view.m[4 * r] * view.m[4 * r] + view.m[4 * r + 1] * view.m[4 * r + 1] +
                         view.m[4 * r + 2] * view.m[4 * r + 2]);
    };
    EXPECT_FLOAT_EQ(rowLength(0), 1.0f);
    EXPECT_FLOAT_EQ(rowLength(1), 1.0f);
    EXPECT_FLOAT_EQ(rowLength(2), 2.0f);
    EXPECT_FLOAT_EQ(view.m[11], -6.0f); // -(z . eye) with z = (0, 0, 2)
}

TEST(Mat4LookAt, MapsEyeToOriginAndFrontToMinusZ)
{
    const Vec3 eye = {1.5f, -0.25f, 4.0f};
    // Normalised here because mat4LookAt does not do it. Otherwise the point one front ahead would
    // not land at -1.
    const Vec3 front = vec3Normalize({0.3f, 0.4f, -0.8f});
    const Mat4 v = mat4LookAt(eye, front, {0, 1, 0});
    for (int r = 0; r < 3; ++r) {
        // Widened to double so that the test's own rounding stays small beside the tolerance.
        const double atEye = double(v.m[4 * r]) * eye.x + double(v.m[4 * r + 1]) * eye.y +
                             double(v.m[4 * r + 2]) * eye.z + v.m[4 * r + 3];
        EXPECT_NEAR(atEye, 0.0, 1e-6) << "row " << r;
    }
    // A point one unit ahead lands on the view axis at z = -1.
    const double ahead[3] = {double(eye.x) + front.x, double(eye.y) + front.y, double(eye.z) + front.z};
    const double expected[3] = {0, 0, -1};
    for (int r = 0; r < 3; ++r) {
        const double value = v.m[4 * r] * ahead[0] + v.m[4 * r + 1] * ahead[1] +
                             v.m[4 * r + 2] * ahead[2] + v.m[4 * r + 3];
        EXPECT_NEAR(value, expected[r], 1e-6) << "row " << r;
    }
    // Element 5 says how much of world y goes into view y. A negative value would mean an
    // upside-down view.
    EXPECT_GT(v.m[5], 0.0f); // view-space y keeps world up's sense
}

TEST(Mat4LookAt, RowsAreTheStatedCrossProductsAndNegatedDots)
{
    for (const auto& row : expected::lookAtRows) {
        EXPECT_TRUE(sameBits(mat4LookAt(row.eye, row.front, row.up), row.view));
    }
}

TEST(Mat4Rotate, AngleZeroReturnsTheMatrixBitForBit)
{
    // At angle zero both sin and 1 - cos are 0, which removes the axis from the formula. That is
    // why an axis that is far from unit length, or even zero, has to give the matrix back.
    const Vec3 axes[] = {{0, 0, 1}, {-0.618f, 0.471f, 0.630f}, {3, -7, 0.5f}, {0, 0, 0}};
    for (const Vec3& axis : axes) {
        EXPECT_TRUE(sameBits(mat4Rotate(0.0f, axis, arbitrary), arbitrary));
    }
}

TEST(Mat4Rotate, QuarterTurnAboutZ)
{
    // The single-precision value nearest to pi/2, so the cosine is close to zero but not exactly
    // zero.
    const Mat4 r = mat4Rotate(1.57079637f, {0, 0, 1}, mat4Identity());
    // Column 0 is the image of (1, 0, 0).
    EXPECT_NEAR(r.m[0], 0.0f, 1e-7f);
    EXPECT_NEAR(r.m[4], 1.0f, 1e-7f);
    EXPECT_EQ(r.m[8], 0.0f);
    EXPECT_NE(r.m[0], 0.0f); // cos of the single-precision pi/2 is about -4.4e-8
}

TEST(Mat4Rotate, AxisEntersUnnormalised)
{
    const Mat4 r = mat4Rotate(1.57079637f, {0, 0, 2}, mat4Identity());
    // Element 10 is z * z * (1 - cos) + cos, about 2 * 2 * 1 + 0 = 4. The other two are z * sin
    // with opposite signs, so they double rather than quadruple.
    EXPECT_NEAR(r.m[10], 4.0f, 1e-6f);
    EXPECT_NEAR(r.m[1], -2.0f, 1e-6f);
    EXPECT_NEAR(r.m[4], 2.0f, 1e-6f);
}

TEST(Mat4Rotate, MatchesDoublePrecisionProductAndActsAfterM)
{
    // Covers a positive, a negative and a large angle of many full turns.
    const struct {
        float angle;
        Vec3 axis;
    } cases[] = {{0.7f, {0.424f, 0.727f, 0.541f}},
                 {-2.9f, {0.849f, -0.328f, 0.413f}},
                 {123.456f, {-0.461f, 0.384f, 0.800f}}};
    DMat m{};
    for (int i = 0; i < 16; ++i) m.m[i] = arbitrary.m[i];
    for (const auto& c : cases) {
        // The rotation is the left factor, so it acts after m. With the factors swapped, the
        // arbitrary matrix would give another result.
        const DMat expected =
            dmatMultiply(dmatRotation(double(c.angle), c.axis.x, c.axis.y, c.axis.z), m);
        expectNear(mat4Rotate(c.angle, c.axis, arbitrary), expected, 1e-5);
    }
}

TEST(Mat4Rotate, RoundsAsStatedBitForBit)
{
    for (const auto& row : expected::rotateRows) {
        // If the choice makes a temporary, the const reference keeps it alive to the end of the
        // loop body.
        const Mat4& m = row.aboutArbitrary ? arbitrary : mat4Identity();
        EXPECT_TRUE(sameBits(mat4Rotate(row.angle, row.axis, m), row.result))
            << row.angle << (row.aboutArbitrary ? " about the arbitrary matrix" : " about the identity");
    }
}

TEST(Mat4Rotate, IsRightHanded)
{
    // A positive turn about +x carries +y toward +z.
    const Mat4 r = mat4Rotate(0.5f, {1, 0, 0}, mat4Identity());
    // Element 9 is the share of y that goes into z, sin 0.5 or about 0.48 here. It would be
    // negative for a left-handed turn.
    EXPECT_GT(r.m[9], 0.0f);
}

TEST(Mat4Translate, AddsRowThreeScaledToEachRow)
{
    const Mat4 t = mat4Translate({2, -3, 0.5f}, mat4Identity());
    const Mat4 expected = {{1, 0, 0, 2, 0, 1, 0, -3, 0, 0, 1, 0.5f, 0, 0, 0, 1}};
    EXPECT_TRUE(sameBits(t, expected));

    // The bottom row of a rotation is (0, 0, 0, 1), so adding multiples of it changes the last
    // column and leaves the 3 x 3 part exactly as it was.
    const Mat4 r = mat4Rotate(0.9f, {0.201f, 0.933f, 0.298f}, mat4Identity());
    const Mat4 tr = mat4Translate({-1.7f, 3.0f, -7.5f}, r);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(tr.m[4 * row + col], r.m[4 * row + col]);
    EXPECT_EQ(tr.m[3], -1.7f);
    EXPECT_EQ(tr.m[7], 3.0f);
    EXPECT_EQ(tr.m[11], -7.5f);

    // On a general matrix it is T * m.
    DMat tm = {{1, 0, 0, 2, 0, 1, 0, -3, 0, 0, 1, 0.5, 0, 0, 0, 1}};
    DMat m{};
    for (int i = 0; i < 16; ++i) m.m[i] = arbitrary.m[i];
    // With a full bottom row each of the first three rows changes: element 0 becomes 0.3 + 2 x
    // 0.25 = 0.8.
    expectNear(mat4Translate({2, -3, 0.5f}, arbitrary), dmatMultiply(tm, m), 1e-6);
}

TEST(Mat4Perspective, ElementsAreTheStatedSinglePrecisionValues)
{
    const struct {
        float fieldOfView;
        double expectedF;
    } cases[] = {{45.0f, 2.414213562}, {120.0f, 0.577350269}, {1.0f, 114.588650}};
    for (const auto& c : cases) {
        const Mat4 p = mat4Perspective(c.fieldOfView);
        // For 45 degrees this is 1 / tan(22.5 degrees), about 2.4142. It scales x, so the field of
        // view is the horizontal one, and y gets the same scale times the aspect.
        EXPECT_NEAR(p.m[0], c.expectedF, c.expectedF * 1e-6) << c.fieldOfView;
        EXPECT_EQ(p.m[5], p.m[0] * 1.333333f);
        EXPECT_NE(p.m[5], p.m[0] * (4.0f / 3.0f)) << "the aspect is 1.333333, not 4/3";
        // These two follow from a near plane at 0.1 and a far plane at 100: -(100 + 0.1) / 99.9
        // and -(2 x 100 x 0.1) / 99.9.
        EXPECT_EQ(p.m[10], -1.002002f);
        EXPECT_EQ(p.m[11], -0.2002002f);
        // Makes the clip-space w equal to -z, the distance ahead of the camera, which is what the
        // perspective division uses.
        EXPECT_EQ(p.m[14], -1.0f);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
            EXPECT_EQ(p.m[i], 0.0f) << "element " << i;
        }
    }
}

TEST(Mat4Perspective, TheScaleIsOneOverADoubleTangentOfTheSinglePrecisionHalfAngle)
{
    // half = (fieldOfView x 0.0174532924) x 0.5 in single precision.
    // 1.00088644 is one where a single-precision tan would round otherwise.
    for (const float fieldOfView : {1.0f, 0x1.003a18p+0f, 7.3f, 33.3f, 45.0f, 61.7f, 90.0f, 119.9f, 120.0f}) {
        const float half = (fieldOfView * 0.0174532924f) * 0.5f;
        // The tangent is taken in double and rounded to float before the division. Dividing in
        // double and rounding afterwards could change the last bit.
        const float f = 1.0f / static_cast<float>(std::tan(static_cast<double>(half)));
        const Mat4 p = mat4Perspective(fieldOfView);
        EXPECT_EQ(p.m[0], f) << fieldOfView;
        EXPECT_EQ(p.m[5], f * 1.333333f) << fieldOfView;
    }
}

TEST(Mat4Perspective, NearAndFarMapToTheDepthRange)
{
    const Mat4 p = mat4Perspective(45.0f);
    // Clip-space z over w for a point on the view axis. At z = -0.1 it is (0.1002 - 0.2002) / 0.1
    // = -1, and at z = -100 it is (100.2002 - 0.2002) / 100 = 1.
    const auto ndcDepth = [&](double z) { return (p.m[10] * z + p.m[11]) / (p.m[14] * z); };
    EXPECT_NEAR(ndcDepth(-0.1), -1.0, 1e-5);
    EXPECT_NEAR(ndcDepth(-100.0), 1.0, 1e-5);
}

TEST(Placements, FirstPlacementAtClockZeroIsTheIdentity)
{
    // Placement 0 stands at the origin with no phase, so at clock zero neither the move nor the
    // turn changes anything.
    EXPECT_TRUE(sameBits(placementModel(0, 0.0f), mat4Identity()));
}

TEST(Placements, EachIsTranslatedRotationAboutItsStoredAxis)
{
    const float clock = 2.75f;
    for (unsigned i = 0; i < 10; ++i) {
        const float* a = statedAxes[i];
        // Twenty degrees more for each placement, in radians: placement 9 is at 2.75 + pi, about
        // 5.89.
        const double angle = double(clock) + i * 20.0 * pi / 180.0;
        DMat expected = dmatRotation(angle, a[0], a[1], a[2]);
        // Translation times rotation leaves the 3 x 3 part alone, so writing the position into the
        // last column is enough.
        expected.m[3] = statedPositions[i][0];
        expected.m[7] = statedPositions[i][1];
        expected.m[11] = statedPositions[i][2];
        expectNear(placementModel(i, clock), expected, 2e-6);
    }
}

TEST(Placements, TheAngleIsTheClockPlusTwentyDegreesAPlacementInSinglePrecision)
{
    // phase = (i x 20) x 0.017453292, angle = clock + phase, model = T R.
    for (const auto& row : expected::placementRows) {
        EXPECT_TRUE(sameBits(placementModel(row.i, row.clock), row.model))
            << "placement " << row.i << " at " << row.clock;
    }
}

TEST(Placements, LastIsHalfATurnAheadAtClockZero)
{
    // A half turn about a unit axis a is 2 a a^T - I.
    const Mat4 m = placementModel(9, 0.0f);
    // Placement 9 has a phase of 9 x 20 = 180 degrees, where cos is -1, sin is 0 and 1 - cos is 2.
    // Element 0 is then 2 x 0.461 x 0.461 - 1, about -0.575.
    const float* c = statedAxes[9];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(m.m[4 * r + col], 2.0 * c[r] * c[col] - (r == col ? 1.0 : 0.0),
                        1e-6);
}

TEST(Placements, AxesAreUsedAsStoredNotNormalised)
{
    // Axis 0 is a little short of unit length; normalising it would change the matrix.
    const Vec3 a = {statedAxes[0][0], statedAxes[0][1], statedAxes[0][2]};
    // Placement 0 has no phase and no offset, so at clock 1 its matrix is a plain turn by 1 radian
    // and can be compared with mat4Rotate directly.
    const Mat4 stored = placementModel(0, 1.0f);
    const Mat4 normalised = mat4Rotate(1.0f, vec3Normalize(a), mat4Identity());
    EXPECT_FALSE(sameBits(stored, normalised));
    EXPECT_TRUE(sameBits(stored, mat4Rotate(1.0f, a, mat4Identity())));
}
