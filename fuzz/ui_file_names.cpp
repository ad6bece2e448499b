// Names a user types into the settings-file dialogs (any UTF-16 text:
// separators, "..", drive letters, device names, over-long names) through
// the hook's checks and path building: the first byte picks the dialog
// kind, the rest is the name.  Every path built fits its buffer and stays
// terminated; the existence test runs on the machine root.
#include "fuzz/support/fuzz_machine.h"
#include "settings/ui_records.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_file_hook.h"

#include <cstdlib>
#include <string>

namespace {

using zelp::fuzz::Check;

DWORD Length(const WCHAR* text, DWORD capacity) {
    DWORD n = 0;
    while (n < capacity && text[n] != 0) {
        ++n;
    }
    Check(n < capacity);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = !zelp::fuzz::MachineRoot().empty();
    Check(ready);
    static const WORD kFlags[] = {
        kFileKindOpen,         kFileKindCombined, kFileKindBitmap,      kFileKindOverlaySave,
        kFileKindOverlayRefer, kFileKindSave,     kFileKindSpoolFolder, 0};
    const WORD flags = size > 0 ? kFlags[data[0] % 8] : 0;
    PageRecord page{};
    page.pageId = 4002;
    page.flags = flags;
    const std::u16string name =
        size > 0 ? zelp::fuzz::Utf16Of(data + 1, size - 1) : std::u16string();
    const std::u16string typed = name.substr(0, name.find(u'\0'));

    UiIsUsableButtonName(typed.c_str());
    UiMatchesFilePattern(&page, typed.c_str());
    WCHAR extension[16] = {};
    UiGetFileDialogExtension(&page, extension, 16);

    WCHAR path[kFileDialogChars];
    const DWORD built = UiBuildFileDialogPath(u"C:\\Users\\User\\Documents\\", typed.c_str(),
                                              extension, path, kFileDialogChars);
    Check(built == Length(path, kFileDialogChars));
    if (built > 0 && !UiNameHasExtension(path) && extension[0] != 0) {
        std::abort();
    }
    WCHAR replaced[kFileDialogChars];
    const DWORD length =
        UiReplaceFileExtension(typed.c_str(), extension, replaced, kFileDialogChars);
    Check(length == Length(replaced, kFileDialogChars));

    WCHAR folder[kFileDialogChars];
    UiCutToFolder(path, folder, kFileDialogChars);
    Length(folder, kFileDialogChars);
    if (built > 0 && built < kFileDialogPathLimit) {
        UiFileExists(path);
    }
    return 0;
}
