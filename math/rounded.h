#pragma once

#include <cmath>

// The maths functions run in double precision on the widened float and are
// rounded back to single before any further use.
inline float roundedCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float roundedSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float roundedTan(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); }
inline float roundedSqrt(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); }

// pi/180 rounded to single precision.
constexpr float degreesToRadians = 0.0174532924f;
