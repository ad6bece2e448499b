// The thread's clipboard as programs read it: open, take the text in the
// format asked, close.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/user/window_internal.h"

#include <cstring>

namespace {

// Hands the platform's clipboard text to programs as global memory blocks. A caller opens, asks
// for data, then closes; each thread has its own open flag and its own two blocks, one per format.
// The blocks stay owned here, so a returned handle is good only until the same format is asked for
// again or the clipboard is closed.
struct ClipboardState {
    bool open = false;
    HGLOBAL blocks[2] = {}; // the CF_TEXT and CF_UNICODETEXT blocks handed out
};

ClipboardState& State() {
    thread_local ClipboardState state;
    return state;
}

void FreeBlocks(ClipboardState& state) {
    for (HGLOBAL& block : state.blocks) {
        GlobalFree(block);
        block = nullptr;
    }
}

HGLOBAL CopyOut(const void* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

} // namespace

extern "C" {

BOOL OpenClipboard(HWND) {
    ClipboardState& state = State();
    if (state.open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    ClipboardState& state = State();
    if (!state.open) {
        return FALSE;
    }
    FreeBlocks(state);
    state.open = false;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    // Empty text counts as no data, so GetClipboardData returns null for it.
    return (format == CF_TEXT || format == CF_UNICODETEXT) &&
                   !zelp::platform::win::ClipboardText().empty()
               ? TRUE
               : FALSE;
}

HANDLE GetClipboardData(UINT format) {
    ClipboardState& state = State();
    if (!state.open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (IsClipboardFormatAvailable(format) == FALSE) {
        return nullptr;
    }
    const std::u16string& text = zelp::platform::win::ClipboardText();
    HGLOBAL& slot = state.blocks[format == CF_TEXT ? 0 : 1];
    // The block handed out earlier for this format goes first, and the slot is cleared so that a
    // failure below leaves null, not a stale handle that would be freed again.
    GlobalFree(slot);
    slot = nullptr;
    if (format == CF_UNICODETEXT) {
        // The extra element is the terminator that c_str() guarantees.
        slot = CopyOut(text.c_str(), (text.size() + 1) * sizeof(char16_t));
        return slot;
    }
    const int length = static_cast<int>(text.size());
    // The length is explicit, so the count leaves out the terminator: three ASCII characters give
    // 3, and the zero-filled block of 4 bytes supplies the final NUL.
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes < 0) {
        return nullptr;
    }
    slot = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<std::size_t>(bytes) + 1);
    if (slot != nullptr && bytes > 0) {
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, static_cast<char*>(GlobalLock(slot)),
                            bytes, nullptr, nullptr);
        GlobalUnlock(slot);
    }
    return slot;
}

} // extern "C"
