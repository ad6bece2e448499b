// What tells one content of an ini file from another without parsing it:
// its size and a digest of its bytes, so that a caller that keeps what it
// read from the file can tell later whether the file still says it.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

namespace zelp::platform {

struct ProfileStamp {
    std::int64_t size = 0;
    std::uint64_t digest = 0;

    bool operator==(const ProfileStamp&) const = default;
};

// The stamp of the file as it stands on disk (this thread's held writes are
// not in it); false when it is missing or may not be read.
ZELP_PLATFORM_API bool ProfileFileStamp(LPCWSTR fileName, ProfileStamp& stamp);

// How many times this process has replaced the file through the profile
// functions (a write that changed nothing does not count): a caller whose
// writes are held by an enclosing deferred scope tells by it whether the
// file was rewritten once since, and so holds what that rewrite wrote.
ZELP_PLATFORM_API std::uint64_t ProfileRewriteCount(LPCWSTR fileName);

// The stamp of the text that this process's rewrite number `rewrite` of the
// file wrote, while the file still holds that text; false when another
// writer has replaced or changed it since, or it is not known.
ZELP_PLATFORM_API bool ProfileRewriteStamp(LPCWSTR fileName, std::uint64_t rewrite,
                                           ProfileStamp& stamp);

} // namespace zelp::platform
