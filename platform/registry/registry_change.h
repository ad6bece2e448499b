// One change of the registry made of many calls: the registry functions
// and the spooler's records this thread writes while it lasts are kept
// together by Commit() or none of them is, as a caller that stops half way
// (its disk full) needs.  Other threads reach the registry only once it
// ends; other processes read what was there before and write after it.
#pragma once

#include "platform/kernel/types.h"

#include <memory>

namespace zelp::platform {

class ZELP_PLATFORM_API RegistryChange {
  public:
    RegistryChange();
    // Without Commit(), undoes every write made since it began.
    ~RegistryChange();
    RegistryChange(const RegistryChange&) = delete;
    RegistryChange& operator=(const RegistryChange&) = delete;

    // Keeps the writes: TRUE, or FALSE with the last error saying why none
    // was kept (ERROR_DISK_FULL when the disk has no room for them).
    BOOL Commit();

  private:
    struct Batch;
    std::unique_ptr<Batch> batch_;
};

} // namespace zelp::platform
