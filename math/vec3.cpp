/*
 * Vector products and normalising for the matrix code; a vector to be normalised needs a non-zero
 * length, since 1 is divided by it.
 */
#include "math/vec3.h"

#include "math/rounded_to_float.h"

Vec3 vec3Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float vec3Dot(Vec3 a, Vec3 b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

Vec3 vec3Normalize(Vec3 v)
{
    const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
    const float k = 1.0f / sqrtRoundedToFloat(s);
    return {v.x * k, v.y * k, v.z * k};
}
