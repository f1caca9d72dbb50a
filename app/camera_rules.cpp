/*
 * Turns input into camera state: cursor and scroll events change the angles and the field of view,
 * and held keys move the position. turnCamera rebuilds front from yaw and pitch, and moveCamera
 * flies along that front, so a turn made between two frames steers the next move.
 */
#include "app/camera_rules.h"

#include <algorithm>

#include "math/rounded_to_float.h"

void turnCamera(CameraState& camera, double xpos, double ypos)
{
    // The first event only records the cursor, so dx and dy come out as zero but for float
    // rounding and the view does not jump.
    if (camera.firstCursorEvent) {
        camera.lastCursorX = static_cast<float>(xpos);
        camera.lastCursorY = static_cast<float>(ypos);
        camera.firstCursorEvent = false;
    }
    // Window y grows downward, so moving the mouse up gives a positive dy.
    const float dx = static_cast<float>(xpos - static_cast<double>(camera.lastCursorX));
    const float dy = static_cast<float>(static_cast<double>(camera.lastCursorY) - ypos);
    camera.lastCursorX = static_cast<float>(xpos);
    camera.lastCursorY = static_cast<float>(ypos);

    camera.yaw = camera.yaw + dx * mouseSensitivity;
    camera.pitch = camera.pitch + dy * mouseSensitivity;
    // Stopping short of a right angle keeps front from lining up with up, where moveCamera's cross
    // product would shrink to zero and give no sideways direction.
    camera.pitch = std::clamp(camera.pitch, -pitchLimit, pitchLimit);

    const float cosPitch = cosRoundedToFloat(camera.pitch);
    const Vec3 direction = {cosRoundedToFloat(camera.yaw) * cosPitch, sinRoundedToFloat(camera.pitch),
                            sinRoundedToFloat(camera.yaw) * cosPitch};
    camera.front = vec3Normalize(direction);
}

void zoomCamera(CameraState& camera, double yoffset)
{
    camera.fieldOfView = camera.fieldOfView - static_cast<float>(yoffset);
    camera.fieldOfView = std::clamp(camera.fieldOfView, minFieldOfView, maxFieldOfView);
}

void moveCamera(CameraState& camera, float deltaTime, MovementKeys keys)
{
    const float speed = deltaTime * movementSpeed;
    Vec3& p = camera.position;
    const Vec3 f = camera.front;
    // The keys are tested one by one, so opposite keys cancel, and forward with left adds two full
    // steps at right angles, about 1.41 times the single speed.
    if (keys.forward) {
        p = {speed * f.x + p.x, speed * f.y + p.y, speed * f.z + p.z};
    }
    if (keys.back) {
        p = {p.x - speed * f.x, p.y - speed * f.y, p.z - speed * f.z};
    }
    if (keys.left) {
        const Vec3 right = vec3Normalize(vec3Cross(f, camera.up));
        p = {p.x - right.x * speed, p.y - right.y * speed, p.z - right.z * speed};
    }
    if (keys.right) {
        const Vec3 right = vec3Normalize(vec3Cross(f, camera.up));
        p = {p.x + right.x * speed, p.y + right.y * speed, p.z + right.z * speed};
    }
}
