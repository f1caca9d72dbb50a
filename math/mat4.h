#pragma once

#include "math/vec3.h"

// Sixteen floats, row-major: element 4*r + c is row r, column c. Uploaded
// with the transpose flag set, so shaders see ordinary column-vector maths.
struct Mat4 {
    float m[16] = {};
};

Mat4 mat4Identity();
// R(angle, axis) * m. The axis is used as given; a non-unit axis also scales.
Mat4 mat4Rotate(float angle, Vec3 axis, const Mat4& m);
// T(translation) * m.
Mat4 mat4Translate(Vec3 translation, const Mat4& m);
// front is a direction, not a target point, and is not normalised.
Mat4 mat4LookAt(Vec3 eye, Vec3 front, Vec3 up);
// Horizontal field of view in degrees, aspect 1.333333, near 0.1, far 100.
Mat4 mat4Perspective(float fieldOfView);
