#pragma once

#include "app/app_state.h"

// The key table: looks at the key first and runs at most one rule. Only the
// exact press and release actions match, so key repeats change nothing.
// Returns true when the key asks the window to close.
bool applyKey(AppToggles& toggles, int key, int action);
