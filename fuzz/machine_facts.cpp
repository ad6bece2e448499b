// Fuzz target: the facts file of a machine root as any program may have
// left it, read; facts that were read are written and read back unchanged.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool SameFacts(const zelp::platform::MachineFacts& a, const zelp::platform::MachineFacts& b) {
    return a.codePage == b.codePage && a.userLcid == b.userLcid && a.uiLanguage == b.uiLanguage &&
           a.osMajor == b.osMajor && a.osMinor == b.osMinor && a.osBuild == b.osBuild &&
           a.servicePack == b.servicePack && a.productType == b.productType &&
           a.systemLcid == b.systemLcid && a.is64Bit == b.is64Bit && a.userName == b.userName &&
           a.computerName == b.computerName && a.administrator == b.administrator &&
           a.terminalServer == b.terminalServer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A root of its own: the run's machine keeps its facts.
    static const std::string root = zelp::fuzz::MachineRoot() + "/facts-root";
    std::filesystem::create_directories(root);
    {
        std::ofstream out(root + "/" + zelp::platform::kFactsFile,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    zelp::platform::MachineFacts facts;
    std::string why;
    if (!zelp::platform::ReadFacts(root, facts, &why)) {
        return 0;
    }
    if (!zelp::platform::WriteFacts(root, facts, &why)) {
        return 0;
    }
    zelp::platform::MachineFacts again;
    if (!zelp::platform::ReadFacts(root, again, &why) || !SameFacts(facts, again)) {
        std::abort();
    }
    return 0;
}
