#pragma once

// Three single-precision floats, passed by value.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

Vec3 vec3Cross(Vec3 a, Vec3 b);
float vec3Dot(Vec3 a, Vec3 b);
// No zero-length check: callers never pass a zero vector.
Vec3 vec3Normalize(Vec3 v);
