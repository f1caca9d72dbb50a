#pragma once

#include "math/mat4.h"
#include "math/vec3.h"

constexpr unsigned placementCount = 10;

// Where each copy stands and the axis it spins about, read by placement number.
extern const Vec3 instancePositions[placementCount];
// Close to unit length but not exactly; used as stored.
extern const Vec3 instanceAxes[placementCount];

// T(position) * R(clock + i * 20 degrees, axis): one radian per second of
// the clock, each copy 20 degrees ahead of the one before it.
Mat4 placementModel(unsigned i, float clock);
