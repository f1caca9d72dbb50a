#!/usr/bin/env python3
"""Writes expected_maths.inc: the bits the vector, matrix, camera and
placement rules must give on inputs chosen so that any other order of
rounding shows, worked out here in numpy's single-precision arithmetic
(each operation rounded to float32, as the rules say) with cos, sin, tan and
sqrt taken in double precision and rounded once. An independent working of
the rules, in another language, so the C++ tests do not check the code
against a copy of itself.

    python3 tests/unit/expected_maths.py    (needs python3-numpy)
"""
import math
import pathlib

import numpy as np

f32 = np.float32


def rounded(function, a):
    return f32(function(float(f32(a))))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(v):
    s = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]
    k = f32(1) / rounded(math.sqrt, s)
    return (v[0] * k, v[1] * k, v[2] * k)


def dot(a, b):
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]


def vec(*xs):
    return tuple(f32(x) for x in xs)


def rotate(angle, axis, m):
    c, s = rounded(math.cos, angle), rounded(math.sin, angle)
    t = f32(1) - c
    x, y, z = axis
    r = [[(x * x) * t + c, (x * y) * t - z * s, (x * z) * t + y * s],
         [(x * y) * t + z * s, (y * y) * t + c, (y * z) * t - x * s],
         [(x * z) * t - y * s, (y * z) * t + x * s, (z * z) * t + c]]
    out = list(m)
    for i in range(3):
        for col in range(4):
            out[4 * i + col] = (r[i][0] * m[col] + r[i][1] * m[4 + col]) + r[i][2] * m[8 + col]
    return out


def translate(position, m):
    out = list(m)
    for r in range(3):
        for col in range(4):
            out[4 * r + col] = m[4 * r + col] + position[r] * m[12 + col]
    return out


def look_at(eye, front, up):
    z = tuple(component * f32(-1) for component in front)
    x = normalize(cross(up, z))
    y = normalize(cross(z, x))
    return [x[0], x[1], x[2], dot(x, eye) * f32(-1),
            y[0], y[1], y[2], dot(y, eye) * f32(-1),
            z[0], z[1], z[2], dot(z, eye) * f32(-1),
            f32(0), f32(0), f32(0), f32(1)]


def front_of(yaw, pitch):
    cos_pitch = rounded(math.cos, pitch)
    return normalize((rounded(math.cos, yaw) * cos_pitch, rounded(math.sin, pitch),
                      rounded(math.sin, yaw) * cos_pitch))


def literal(x):
    x = f32(x)
    assert math.isfinite(float(x))
    return float(x).hex() + "f"


def vec_literal(v):
    return "{" + ", ".join(literal(c) for c in v) + "}"


def mat_literal(m):
    return "{{" + ", ".join(literal(c) for c in m) + "}}"


IDENTITY = [f32(1) if r == c else f32(0) for r in range(4) for c in range(4)]
ARBITRARY = [f32(x) for x in (0.3, -1.25, 2.5, 7.0, -0.5, 0.75, 1.5, -3.0,
                              4.0, 0.125, -2.0, 0.5, 0.25, -0.5, 1.0, 2.0)]
POSITIONS = [(0.0, 0.0, 0.0), (2.0, 5.0, -15.0), (-1.5, -2.2, -2.5), (-3.8, -2.0, -12.3),
             (2.4, -0.4, -3.5), (-1.7, 3.0, -7.5), (1.3, -2.0, -2.5), (1.5, 2.0, -2.5),
             (1.5, 0.2, -1.5), (-1.3, 1.0, -1.5)]
AXES = [(-0.618, 0.471, 0.630), (0.061, -0.979, 0.193), (-0.061, 0.988, -0.141),
        (0.849, -0.328, 0.413), (0.201, 0.933, 0.298), (-0.488, 0.859, -0.154),
        (-0.439, -0.570, -0.695), (-0.157, 0.793, -0.589), (0.424, 0.727, 0.541),
        (-0.461, 0.384, 0.800)]
DEGREES_TO_RADIANS = f32(0.017453292)
SENSITIVITY = f32(0.00174532924)
PITCH_LIMIT = f32(1.553)


def main():
    out = ["// Written by expected_maths.py; remake with it rather than by hand.", ""]

    out.append("const NormalizeRow normalizeRows[] = {")
    for v in [(0.1, 0.7, -0.3), (-0.618, 0.471, 0.630), (3e-3, 7.0, 0.25),
              (0.999, -0.0123, 0.047), (1234.5, -0.5, 77.25)]:
        v = vec(*v)
        out.append(f"    {{{vec_literal(v)}, {vec_literal(normalize(v))}}},")
    out.append("};")

    eye, front, up = vec(1.5, -0.25, 4.0), vec(0.31, 0.42, -0.85), vec(0.0, 1.0, 0.0)
    out.append("const LookAtRow lookAtRows[] = {")
    out.append(f"    {{{vec_literal(eye)}, {vec_literal(front)}, {vec_literal(up)},")
    out.append(f"     {mat_literal(look_at(eye, front, up))}}},")
    out.append("};")

    out.append("// Each angle and axis about the identity (false) and an arbitrary matrix (true).")
    out.append("const RotateRow rotateRows[] = {")
    rotations = [(0.7, (0.424, 0.727, 0.541)), (-2.9, (0.849, -0.328, 0.413)),
                 (123.456, (-0.461, 0.384, 0.800)), (1e-3, (0.061, -0.979, 0.193)),
                 (3.3, (-0.157, 0.793, -0.589)),
                 # Small angles where a single-precision cos or sin rounds otherwise.
                 (float.fromhex("0x1.1e377ap-11"), (0.201, 0.933, 0.298)),
                 (float.fromhex("0x1.250cp-11"), (-0.488, 0.859, -0.154))]
    for angle, axis in rotations:
        for arbitrary, m in ((False, IDENTITY), (True, ARBITRARY)):
            angle32, axis32 = f32(angle), vec(*axis)
            out.append(f"    {{{literal(angle32)}, {vec_literal(axis32)}, {str(arbitrary).lower()},")
            out.append(f"     {mat_literal(rotate(angle32, axis32, m))}}},")
    out.append("};")

    out.append("const PlacementRow placementRows[] = {")
    for clock in (0.0, 2.75, 1234.567):
        for i in range(10):
            phase = (f32(i) * f32(20)) * DEGREES_TO_RADIANS
            angle = f32(clock) + phase
            model = translate(vec(*POSITIONS[i]), rotate(angle, vec(*AXES[i]), IDENTITY))
            out.append(f"    {{{i}, {literal(clock)}, {mat_literal(model)}}},")
    out.append("};")

    out.append("// A cursor path from the window's centre, through a yaw near 0 and past the pitch limit.")
    out.append("const MouseLookRow mouseLookRows[] = {")
    yaw, pitch = f32(4.712), f32(0)
    last_x, last_y = f32(400), f32(300)
    for x, y in [(400.0, 300.0), (-2300.0, 300.0), (-2299.0, 250.0), (-2310.7, 123.4),
                 (917.25, -640.5), (917.25, -1200.0), (3333.3, 2222.2)]:
        dx = f32(x - float(last_x))
        dy = f32(float(last_y) - y)
        last_x, last_y = f32(x), f32(y)
        yaw = yaw + dx * SENSITIVITY
        pitch = pitch + dy * SENSITIVITY
        pitch = min(max(pitch, -PITCH_LIMIT), PITCH_LIMIT)
        out.append(f"    {{{x!r}, {y!r}, {literal(yaw)}, {literal(pitch)}, "
                   f"{vec_literal(front_of(yaw, pitch))}}},")
    out.append("};")

    front = front_of(f32(0.3), f32(0.9))
    start = vec(1.25, -0.7, 3.3)
    delta_time = f32(0.0173)
    speed = delta_time * f32(4.5)
    right = normalize(cross(front, vec(0, 1, 0)))
    steps = {
        "up": tuple(speed * front[k] + start[k] for k in range(3)),
        "down": tuple(start[k] - speed * front[k] for k in range(3)),
        "left": tuple(start[k] - right[k] * speed for k in range(3)),
        "right": tuple(start[k] + right[k] * speed for k in range(3)),
    }
    out.append("// One frame's step of each arrow key from a pitched, turned camera.")
    out.append(f"const Vec3 flightFront = {vec_literal(front)};")
    out.append(f"const Vec3 flightStart = {vec_literal(start)};")
    out.append(f"const float flightDeltaTime = {literal(delta_time)};")
    out.append("const FlightRow flightRows[] = {")
    for key, keys in (("up", "true, false, false, false"), ("down", "false, true, false, false"),
                      ("left", "false, false, true, false"), ("right", "false, false, false, true")):
        out.append(f"    {{\"{key}\", {{{keys}}}, {vec_literal(steps[key])}}},")
    out.append("};")

    path = pathlib.Path(__file__).with_name("expected_maths.inc")
    path.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
