#pragma once

#include <cmath>

#include "math/vec3.h"

// The single-precision steps as the rules state them, written out afresh
// for the tests: any other order of rounding in the code shows as other bits.
namespace stated {

inline float cosRoundedToFloat(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float sinRoundedToFloat(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One division and three multiplications, from a double square root.
inline Vec3 normalize(Vec3 v)
{
    const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
    const float k = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(s)));
    return {v.x * k, v.y * k, v.z * k};
}

} // namespace stated
