/*
 * Defines the shared camera, toggles and clock with their default values.
 */
#include "app/module_state.h"

CameraState camera;
AppToggles toggles;
FrameClock frameClock;
