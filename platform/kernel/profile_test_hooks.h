// Test hooks of the profile functions.
#pragma once

#include "platform/kernel/types.h"

namespace zelp::platform {

// Makes every following profile write fail after afterBytes bytes of the new
// file were written, as a full disk would (ERROR_DISK_FULL); a negative
// count ends the failures.
ZELP_PLATFORM_API void SetProfileWriteFailure(int afterBytes);

// Makes the process end (exit status 3) in the middle of its next profile
// write, after the new text is written beside the file and before it replaces
// the file, as a process killed there would.  Only for a forked child.
ZELP_PLATFORM_API void SetProfileWriteInterrupt(bool on);

// How many times the profile functions have parsed a file's text in this
// process (reads of an unchanged file come from the cache and parse nothing).
ZELP_PLATFORM_API std::uint64_t ProfileParseCount();

// How many times the profile functions have looked a file up for a read in
// this process (each read call looks once, whether or not it parses).
ZELP_PLATFORM_API std::uint64_t ProfileFileLookupCount();

// Forgets every cached file.
ZELP_PLATFORM_API void ProfileCacheClear();

} // namespace zelp::platform
