// Fuzz target: the check line of a settings section.  Input: a section's
// text after its header line (any bytes, any length).  The check of the
// text never reads past it, and a text sealed by the writer always checks
// whole (with LF line ends, whole but for them), while the same text cut
// anywhere before its end, or with a key added after it, never does.
#include "config/cfg_ini_image.h"
#include "config/cfg_settings_file_check.h"
#include "fuzz/support/fuzz_machine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zelp::fuzz::Check;

constexpr char kHeader[] = "[S]\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text as it stands in a file.
    std::string text(reinterpret_cast<const char*>(data), size);
    static_cast<void>(CfgCheckSectionText(text.c_str()));

    // The writer's section: a header line and key lines, each line ending
    // with CR LF, without another section's header or a zero byte.
    // A line of the input that would read as a check line is kept as
    // another key.
    std::string body;
    bool lineStart = true;
    for (const char c : text) {
        if (c == '\n') {
            body += "\r\n";
            lineStart = true;
            continue;
        }
        if (c == 0 || c == '[' || c == '\r')
            continue; // dropped: the line has not started yet
        if (lineStart && (c == 'z' || c == 'Z'))
            body.push_back('x');
        lineStart = false;
        body.push_back(c);
    }
    if (body.empty() || body.size() > kCfgIniWriteBufferSize / 2)
        return 0;
    if (body.back() != '\n')
        body += "\r\n";
    std::vector<char> buffer(kCfgIniWriteBufferSize, 0);
    std::memcpy(buffer.data(), kHeader, sizeof kHeader - 1);
    std::memcpy(buffer.data() + sizeof kHeader - 1, body.data(), body.size());
    DWORD length = static_cast<DWORD>(sizeof kHeader - 1 + body.size());
    const DWORD bodyStart = sizeof kHeader - 1;
    const DWORD checkAt = bodyStart + static_cast<DWORD>(body.find('\n') + 1);
    Check(CfgSealSectionText(buffer.data(), kCfgIniWriteBufferSize, &length, bodyStart, checkAt),
          "a small section is sealed");
    std::string sealed(buffer.data() + bodyStart, length - bodyStart);
    Check(CfgCheckSectionText(sealed.c_str()) == CfgSectionCheck::kWhole, "sealed text is whole");
    // The same text after an editor changed its line ends to LF.
    std::string lf;
    for (const char c : sealed) {
        if (c != '\r')
            lf.push_back(c);
    }
    Check(CfgCheckSectionText(lf.c_str()) == CfgSectionCheck::kLineEnds,
          "a sealed text with LF line ends is whole but for them");
    // A key added after the sealed text (other than a preset's read-only
    // mark) never reads as whole.
    Check(CfgCheckSectionText((sealed + "xAdded=1\r\n").c_str()) == CfgSectionCheck::kAdded,
          "a key added after a sealed text is named as added");
    Check(CfgCheckSectionText((sealed + "Readonly=1\r\n").c_str()) == CfgSectionCheck::kWhole,
          "a read-only mark after a sealed text leaves it whole");
    const std::size_t cut = data[0] % sealed.size();
    const std::string shorter = sealed.substr(0, cut);
    // The check line is the one after the first line: a key may hold the
    // same letters elsewhere in a line.
    const std::size_t checkLine = sealed.find('\n') + 1;
    if (shorter.size() > checkLine && shorter.compare(checkLine, 9, "ZstCheck=") == 0 &&
        shorter.find('\n', checkLine) != std::string::npos)
        Check(CfgCheckSectionText(shorter.c_str()) == CfgSectionCheck::kCut, "a cut text is cut");
    return 0;
}
