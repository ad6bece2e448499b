// The fresh machine root a fuzz target runs on: made under /tmp, made the
// current one and removed when the target exits.
#pragma once

#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zelp::fuzz {

// Returns false when no folder could be made; aborts when the machine
// cannot be set up in it.
inline bool FuzzMachineInit(const std::string& name) {
    static std::string root;
    std::string base = "/tmp/zelp-" + name + "-fuzz-XXXXXX";
    if (!mkdtemp(base.data())) {
        return false;
    }
    std::string why;
    if (!platform::MachineInit(base, platform::MachineFacts(), &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::abort();
    }
    root = base;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    setenv(platform::kMachineEnv, base.c_str(), 1);
    platform::MachineReset();
    return true;
}

} // namespace zelp::fuzz
