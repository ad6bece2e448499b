// What the fuzz targets share: a machine root of their own for the whole
// run (removed when the process ends), files planted in it, the sample
// driver with one printer installed, and UTF-16 text from fuzz bytes.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelp::fuzz {

// The host path of the run's machine root, created on first use with the
// default facts (an administrator) and named in ZELP_MACHINE.
const std::string& MachineRoot();

// The host path of a Windows path of the machine (empty when it maps to
// nothing).
std::string Host(std::u16string_view winPath);

// Writes a file of the machine, folders created as needed.
void Plant(std::u16string_view winPath, const void* bytes, std::size_t size);
inline void Plant(std::u16string_view winPath, const std::string& bytes) {
    Plant(winPath, bytes.data(), bytes.size());
}

// The driver folder of installed drivers.
inline constexpr const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
inline constexpr const char16_t* kDriverName = u"ZELP Sample 186";
inline constexpr const char16_t* kPrinterName = u"Office";

// Installs a driver of the files zelpgr.dll, zelpui.dll and ZLP186.ZPD of
// the driver folder with a dependent-files list (its two closing zero
// characters included); the spooler's answer.
BOOL AddDriver(std::u16string name, std::u16string dependents);

// Installs the driver "ZELP Sample 186" (data file ZLP186.ZPD with the text
// given, model ini ZLMODEL1.ini) and the printer "Office" once; a handle of
// the printer with full access, opened once for the run.
HANDLE SamplePrinter(const std::string& description = "*FileVersion: 8.62\n");
// The same printer with the bundled sample description (data/sample).
HANDLE SampleDescriptionPrinter();

// Stops the run when a property the target checks does not hold, naming
// the target and what broke (the finding libFuzzer then keeps).
void Check(bool condition, const char* what = "a checked property does not hold");

// Fuzz bytes as UTF-16 text: each pair of bytes one unit, an odd last byte
// dropped.
std::u16string Utf16Of(const std::uint8_t* data, std::size_t size);

} // namespace zelp::fuzz
