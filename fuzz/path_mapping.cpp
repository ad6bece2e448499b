// Fuzz target: a Windows path as a caller hands it to any file call of the
// platform, mapped to its host path inside the machine root, with and
// without a trailing pattern, and mapped back.  A mapped path never names
// anything outside the root.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The host path lies in the root: the root itself or below it, with no
// component that climbs.
bool InsideRoot(const std::string& host, const std::string& root) {
    if (host.compare(0, root.size(), root) != 0) {
        return false;
    }
    if (host.size() > root.size() && host[root.size()] != '/') {
        return false;
    }
    const std::string rest = host.substr(root.size()) + "/";
    return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = zelp::fuzz::MachineRoot();
    const std::u16string path = zelp::fuzz::Utf16Of(data, size);
    for (bool pattern : {false, true}) {
        std::string host;
        if (!zelp::platform::MapPath(path, host, pattern)) {
            continue;
        }
        if (!InsideRoot(host, root)) {
            std::abort();
        }
        std::u16string back;
        (void)zelp::platform::UnmapPath(host, back);
    }
    return 0;
}
