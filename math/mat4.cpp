/*
 * Builds rotation, translation, view and projection matrices as row-major values. Rotate and
 * translate multiply on the left of the matrix they are given, so the transform added last acts
 * last on a vertex.
 */
#include "math/mat4.h"

#include "math/rounded_to_float.h"

Mat4 mat4Identity()
{
    return {{1, 0, 0, 0,
             0, 1, 0, 0,
             0, 0, 1, 0,
             0, 0, 0, 1}};
}

Mat4 mat4Rotate(float angle, Vec3 axis, const Mat4& m)
{
    const float c = cosRoundedToFloat(angle);
    const float s = sinRoundedToFloat(angle);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    // Rotation by an angle in radians: with axis (0, 0, 1) and a quarter turn, c is about 0 and s
    // is 1, so x turns towards y.
    const float r[3][3] = {
        {(x * x) * t + c, (x * y) * t - z * s, (x * z) * t + y * s},
        {(x * y) * t + z * s, (y * y) * t + c, (y * z) * t - x * s},
        {(x * z) * t - y * s, (y * z) * t + x * s, (z * z) * t + c},
    };
    // Built in a fresh value so that the caller may store it over m.
    Mat4 result = m;
    // Only rows 0 to 2 are mixed; row 3 stays as copied from m.
    for (int i = 0; i < 3; ++i) {
        for (int col = 0; col < 4; ++col) {
            result.m[4 * i + col] =
                (r[i][0] * m.m[col] + r[i][1] * m.m[4 + col]) + r[i][2] * m.m[8 + col];
        }
    }
    return result;
}

Mat4 mat4Translate(Vec3 translation, const Mat4& m)
{
    const float offsets[3] = {translation.x, translation.y, translation.z};
    Mat4 result = m;
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 4; ++col) {
            result.m[4 * r + col] = m.m[4 * r + col] + offsets[r] * m.m[12 + col];
        }
    }
    return result;
}

Mat4 mat4LookAt(Vec3 eye, Vec3 front, Vec3 up)
{
    const Vec3 z = {front.x * -1.0f, front.y * -1.0f, front.z * -1.0f};
    // up must not be parallel to front: their cross product would be zero, with no direction to
    // normalise.
    const Vec3 x = vec3Normalize(vec3Cross(up, z));
    const Vec3 y = vec3Normalize(vec3Cross(z, x));
    return {{x.x, x.y, x.z, vec3Dot(x, eye) * -1.0f,
             y.x, y.y, y.z, vec3Dot(y, eye) * -1.0f,
             z.x, z.y, z.z, vec3Dot(z, eye) * -1.0f,
             0, 0, 0, 1}};
}

Mat4 mat4Perspective(float fieldOfView)
{
    const float half = (fieldOfView * degreesToRadians) * 0.5f;
    const float f = 1.0f / tanRoundedToFloat(half);
    // The 800x600 window's ratio to six decimals, and near 0.1 / far 100.
    const float aspect = 1.333333f;
    // From near 0.1 and far 100: -100.1 / 99.9 and -20 / 99.9. A point at z = -0.1 lands at -0.1 /
    // 0.1 = -1, one at z = -100 at 100 / 100 = 1.
    const float depthScale = -1.002002f;
    const float depthOffset = -0.2002002f;
    return {{f, 0, 0, 0,
             0, f * aspect, 0, 0,
             0, 0, depthScale, depthOffset,
             0, 0, -1, 0}};
}
