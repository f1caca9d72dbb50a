#pragma once

#include "app/camera_rules.h"
#include "math/mat4.h"
#include "math/vec3.h"

// Expected results of the vector, matrix, camera and placement rules, bit
// for bit, as expected_maths.py works them out on its own.
namespace expected {

struct NormalizeRow {
    Vec3 in;
    Vec3 out;
};
struct LookAtRow {
    Vec3 eye, front, up;
    Mat4 view;
};
struct RotateRow {
    float angle;
    Vec3 axis;
    bool aboutArbitrary; // about the identity when false
    Mat4 result;
};
struct PlacementRow {
    unsigned i;
    float clock;
    Mat4 model;
};
struct MouseLookRow {
    double x, y; // the cursor event
    float yaw, pitch;
    Vec3 front;
};
struct FlightRow {
    const char* key;
    MovementKeys keys;
    Vec3 position;
};

#include "unit/expected_maths.inc"

} // namespace expected
