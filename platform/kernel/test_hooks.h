// Hooks through which tests move the platform's view of the world.
#pragma once

#include "platform/kernel/types.h"

namespace zelp::platform {

// Moves GetTickCount and GetTickCount64 by ms (relative to the host clock);
// 0 restores the plain clock.  Affects every thread of the process.
ZELP_PLATFORM_API void SetTickOffset(std::int64_t ms);
ZELP_PLATFORM_API std::int64_t TickOffset();

// Makes the process end (exit status 4) right after its next wait takes a
// mutex, before anything else is recorded: a holder killed at that moment.
// Only for a forked child.
ZELP_PLATFORM_API void SetMutexExitAfterLock(bool on);

} // namespace zelp::platform
