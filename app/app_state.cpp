/*
 * Defines app, whose members all start from their in-class default values.
 */
#include "app/app_state.h"

AppState app;
