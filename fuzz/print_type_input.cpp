// What a user pastes or types into the print type module's fields, and the
// merge folder of the driver ini: the first byte picks the check, the rest
// is its input as the caller hands it over.  Pastes are the clipboard's
// ANSI block (any bytes, any size, a terminator or none) read up to each
// field's limit; typed characters are the key messages' code units; merge
// folders and names are terminated UTF-16 texts.  Every path built fits its
// buffer and stays terminated.
#include "fuzz/support/fuzz_machine.h"
#include "modules/print_type.h"

#include <cstdlib>
#include <string>

namespace {

using zelp::fuzz::Check;

void CheckTerminated(const WCHAR* text, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && text[n] != 0) {
        ++n;
    }
    Check(n < capacity);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = !zelp::fuzz::MachineRoot().empty();
    Check(ready);
    if (size == 0) {
        return 0;
    }
    const std::uint8_t pick = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    switch (pick % 4) {
    case 0: {
        // The clipboard block, exactly as many bytes as it holds.
        static const std::size_t kLimits[] = {8, 16, 17, 65, 128};
        const auto rule = static_cast<FmPasteRule>((pick >> 2) % 3);
        const std::size_t limit = kLimits[(pick >> 4) % 5];
        const std::string block(reinterpret_cast<const char*>(rest), restSize);
        FmIsPasteRefused(block.data(), block.size(), rule, limit);
        break;
    }
    case 1:
        for (std::size_t i = 0; i + 1 < restSize; i += 2) {
            FmIsNetworkKeyChar(static_cast<WPARAM>(rest[i] | (rest[i + 1] << 8)));
        }
        break;
    default: {
        // A "DrvDefJobMergePath" value and a merge file name.
        const std::u16string text = zelp::fuzz::Utf16Of(rest, restSize);
        const std::size_t cut = text.find(u'\n');
        const std::u16string value = text.substr(0, cut);
        const std::u16string name = cut == std::u16string::npos ? u"" : text.substr(cut + 1);
        const std::u16string folderValue = value.substr(0, value.find(u'\0'));
        const std::u16string typed = name.substr(0, name.find(u'\0'));
        const std::size_t capacity = (pick >> 2) % 2 == 0 ? 1025 : 12;
        std::u16string folder(capacity, u'#');
        const BOOL fits =
            FmExpandMergeFolder(folderValue.c_str(), u"C:\\Windows", folder.data(), capacity);
        CheckTerminated(folder.c_str(), capacity);
        Check(fits != FALSE || folder[0] == 0);
        FmIsMergeNameInvalid(typed.c_str());
        std::u16string path(capacity, u'#');
        FmBuildMergeFilePath(folder.c_str(), typed.c_str(), u"zmp", path.data(), capacity);
        CheckTerminated(path.c_str(), capacity);
        break;
    }
    }
    return 0;
}
