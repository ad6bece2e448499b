// Machine init's font step: the setup script's font files linked (or
// copied) into the machine root's C:\Windows\Fonts.
#include "platform/kernel/machine_fonts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zelp::platform {
namespace {

// Fills a machine root's font folder from a fixed table of host files. FillMachineFonts keeps
// names already there, tries a hard link for the others and falls back to Copy, which writes a
// ".part" file and renames it only when complete. The first font that cannot be placed stops the
// run.
bool Copy(const char* from, const std::string& to) {
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const std::string part = to + ".part";
    const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A short write counts as failure, as on a full disk.
        ok = write(out, buffer, static_cast<size_t>(n)) == n;
    }
    close(in);
    // close can report a late write error, and standing first it runs even when ok is already
    // false.
    if (out >= 0)
        ok = close(out) == 0 && ok;
    ok = ok && rename(part.c_str(), to.c_str()) == 0;
    if (!ok)
        unlink(part.c_str());
    return ok;
}

} // namespace

bool FillMachineFonts(const std::string& root, std::string* why) {
    const std::string folder = root + "/" + kMachineFontFolder;
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        if (why)
            *why = "cannot create " + folder + ": " + std::strerror(errno);
        return false;
    }
    for (size_t i = 0; i < kMachineFontFileCount; ++i) {
        const MachineFontFile& file = kMachineFontFiles[i];
        const std::string_view host = file.hostPath;
        // Keeps the part after the last slash: "/a/b.ttf" gives "b.ttf".
        const std::string to = folder + "/" + std::string(host.substr(host.rfind('/') + 1));
        struct stat st {};
        // lstat does not follow links, so even a dangling one counts as present.
        if (lstat(to.c_str(), &st) == 0)
            continue;
        // Hard links cannot cross file systems; the copy covers that case.
        if (link(file.hostPath, to.c_str()) == 0 || Copy(file.hostPath, to))
            continue;
        if (why) {
            *why = std::string("cannot put the font ") + file.hostPath +
                   " in the machine's font folder: " + std::strerror(errno) + " (package " +
                   file.package + "; run scripts/setup.sh)";
        }
        return false;
    }
    return true;
}

} // namespace zelp::platform
