#pragma once

#include <cmath>

// The maths functions run in double precision on the widened float and are
// rounded back to single before any further use.
inline float cosRoundedToFloat(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float sinRoundedToFloat(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float tanRoundedToFloat(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); }
inline float sqrtRoundedToFloat(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); }

// pi/180 rounded to single precision.
constexpr float degreesToRadians = 0.0174532924f;
