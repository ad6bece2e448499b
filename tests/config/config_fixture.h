// A machine with the sample driver installed, a local printer and a
// connection to a print server's printer, and a minimal context on either.
#pragma once

#include "platform/spooler/spooler.h"
#include "settings/setting_context.h"
#include "tests/support/test_machine.h"

#include <memory>
#include <string>

namespace zelp::test {

class ConfigTest : public MachineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a printer with full access (null on failure).
    HANDLE Open(const char16_t* name);
    // A context on a printer handle with a zeroed work area; the mutex and
    // the administrator test are wanted.
    SettingContext* Context(HANDLE printer);
    // Writes a host file for a Windows path (folders created as needed).
    void Plant(const char16_t* winPath, const std::string& bytes);

    HANDLE local = nullptr;  // "Office" on this machine
    HANDLE remote = nullptr; // "\\SRV\Hall", a connection
    static constexpr const char16_t* kDriverName = u"ZELP Sample 186";

  private:
    struct Owned {
        SettingContext ctx{};
        WorkArea work{};
    };
    std::vector<std::unique_ptr<Owned>> contexts_;
};

} // namespace zelp::test
