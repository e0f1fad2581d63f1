// Reals to integers the one way this program rounds: to the nearest integer,
// an exact half to the even neighbour, kept inside the int32 range; NaN
// gives 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace lv {

inline int32_t roundToInt(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);   // the default rounding mode: halves to even
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

}  // namespace lv
