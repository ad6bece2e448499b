// Integer arithmetic the system offers its callers.
#pragma once

#include "platform/kernel/types.h"

extern "C" {

// number * numerator / denominator with a 64-bit intermediate, rounded half
// away from zero; -1 when the denominator is 0 or the result does not fit.
ZELP_PLATFORM_API INT MulDiv(INT number, INT numerator, INT denominator);

} // extern "C"
