// Integer arithmetic the system offers its callers.
#include "platform/kernel/arith.h"

#include <cstdint>

extern "C" {

INT MulDiv(INT number, INT numerator, INT denominator) {
    if (denominator == 0)
        return -1;
    // Rounded half away from zero, as the system does.
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t den = denominator;
    bool negative = (product < 0) != (den < 0);
    std::uint64_t p = static_cast<std::uint64_t>(product < 0 ? -product : product);
    std::uint64_t d = static_cast<std::uint64_t>(den < 0 ? -den : den);
    std::uint64_t q = (p + d / 2) / d;
    if (q > 0x7FFFFFFFull)
        return -1;
    return negative ? -static_cast<INT>(q) : static_cast<INT>(q);
}

} // extern "C"
