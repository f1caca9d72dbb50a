#pragma once

// The viewer's fixed settings, in one place for the viewer and the tools
// and benchmark that drive it.
constexpr const char* windowTitle = "Kestrovalim_Camera";
constexpr int windowWidth = 800;
constexpr int windowHeight = 600;
constexpr float clearColour[4] = {0.2f, 0.3f, 0.3f, 1.0f};
// In the working directory the viewer runs in.
constexpr const char* vertexShaderPath = "Kestrovalim_Camera_shader.vs";
constexpr const char* fragmentShaderPath = "Kestrovalim_Camera_shader.fs";
