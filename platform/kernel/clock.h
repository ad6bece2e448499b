// The wall clock in nanoseconds since 1970, which file times follow.
#pragma once

#include <chrono>
#include <cstdint>

namespace zelp::platform {

inline std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace zelp::platform
