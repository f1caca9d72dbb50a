#pragma once

// Three single-precision floats, passed by value.
struct Vec3 {
    float x;
    float y;
    float z;
};

Vec3 vec3Cross(Vec3 a, Vec3 b);
float vec3Dot(Vec3 a, Vec3 b);
// No zero-length check: callers never pass a zero vector.
Vec3 vec3Normalize(Vec3 v);
