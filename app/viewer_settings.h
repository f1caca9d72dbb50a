#pragma once

// The viewer's fixed settings, in one place for the viewer and for the
// tools and benchmark that drive it. The state's starting values stay with
// the state (app/app_state.h).

// The window.
constexpr const char* windowTitle = "Kestrovalim_Camera";
constexpr int windowWidth = 800;
constexpr int windowHeight = 600;
constexpr float clearColour[4] = {0.2f, 0.3f, 0.3f, 1.0f};

// The files, relative to the working directory the viewer runs in.
constexpr const char* vertexShaderPath = "Kestrovalim_Camera_shader.vs";
constexpr const char* fragmentShaderPath = "Kestrovalim_Camera_shader.fs";
constexpr const char* texture1Path = "resources/image_icon1.jpg";
constexpr const char* texture2Path = "resources/image_icon2_w_transparency.png";

// The camera's rates and limits.
// 0.1 degree per cursor unit, in radians.
constexpr float mouseSensitivity = 0.00174532924f;
constexpr float pitchLimit = 1.553f;  // a little under 89 degrees
constexpr float movementSpeed = 4.5f; // world units per second
constexpr float minFieldOfView = 1.0f;
constexpr float maxFieldOfView = 120.0f;
