// The machine's font folder: C:\Windows\Fonts of a machine root, filled by
// machine init with the font files the setup script's packages install.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace zelp::platform {

// Where the folder and the scans of it live, relative to the machine root.
inline constexpr const char* kMachineFontFolder = "c/windows/fonts";
inline constexpr const char* kFontCacheDir = "fontcache";

// Puts the machine's font files in root's font folder (linked where the
// host allows, else copied; a file already there is kept).  false with a
// reason naming the missing file and its package when one cannot be had.
ZELP_PLATFORM_API bool FillMachineFonts(const std::string& root, std::string* why = nullptr);

// The font files of the folder (generated from platform/kernel/data).
struct MachineFontFile {
    const char* hostPath; // where the setup script's package installs it
    const char* package;
};
extern const MachineFontFile kMachineFontFiles[];
extern const size_t kMachineFontFileCount;

} // namespace zelp::platform
