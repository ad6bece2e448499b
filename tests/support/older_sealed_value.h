// A held job password as the older versions sealed it: with the machine
// secret and the flag word 0 (they knew no user scope), for the value
// "zdmJOBPassword:ZELP Sample 186" (the name is the entropy), text "4829".
// It was made by the older version on a machine whose secret is
// kOlderMachineSecret; a test puts that secret in its own root first.
#pragma once

#include "platform/kernel/crypt_protect.h"

#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zelp::test {

inline constexpr char kOlderMachineSecretBytes[] =
    "\x03\x0A\x11\x18\x1F\x26\x2D\x34\x3B\x42\x49\x50\x57\x5E\x65\x6C"
    "\x73\x7A\x81\x88\x8F\x96\x9D\xA4\xAB\xB2\xB9\xC0\xC7\xCE\xD5\xDC";
inline constexpr std::string_view kOlderMachineSecret(kOlderMachineSecretBytes,
                                                      sizeof kOlderMachineSecretBytes - 1);
inline constexpr std::u16string_view kOlderSealedName = u"zdmJOBPassword:ZELP Sample 186";
inline constexpr std::u16string_view kOlderSealedText = u"4829";
inline constexpr char kOlderSealedBytes[] =
    "\x5A\x44\x50\x31\x00\x00\x00\x00\x33\xE0\x34\xCE\xBC\x96\xD1\xE7"
    "\x5F\x32\x05\xCD\x3B\xE3\x13\xF1\x0C\x74\xE0\x1A\x6D\x58\x4E\x47"
    "\x1F\x3C\xCA\xFF\xB9\x1D\xCE\xF4\x4B\x3D\x32\x2F\x3E\x62\xD8\xB6";
inline constexpr std::string_view kOlderSealedValue(kOlderSealedBytes,
                                                    sizeof kOlderSealedBytes - 1);
// The flag word of a sealed value (offset 4, little-endian).
inline constexpr std::size_t kSealedFlagsOffset = 4;

// Puts the older version's machine secret in the machine root ROOT, owner
// only as the platform wants it; false when it cannot be written.
inline bool PutOlderMachineSecret(const std::string& root) {
    const std::string path = root + "/" + platform::kMachineSecretFile;
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, kOlderMachineSecret.data(), kOlderMachineSecret.size()) ==
                         static_cast<ssize_t>(kOlderMachineSecret.size());
    return ::close(fd) == 0 && written;
}

} // namespace zelp::test
