// The aircraft's angles are computed with pi and the degree to 16 digits,
// in the lift functions as in the animations and the cockpit.
#pragma once

#include "lift.h"

inline constexpr lift::Constants angles{3.141592653589793, 0.017453292519943295};
