#pragma once

#include <cstdint>

#include "render/tcolor.h"

namespace chaosplane {

// Seven-segment ramp black, blue, cyan, green, yellow, red, magenta, white over
// a mod b (b = 0 counts as 1). The scaling product wraps like 32-bit hardware.
TColor RainbowColor(std::int32_t a, std::int32_t b);

// Gray ramp with levels 0..254 over a mod b (b = 0 counts as 1), wrapping the same way.
TColor GrayColor(std::int32_t a, std::int32_t b);

}  // namespace chaosplane
