// The message-box composer and its wrappers, and the system-error box.
#include "uicommon/ui_message_box.h"

#include "config/cfg_printer_info.h"
#include "platform/kernel/memory.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_script.h"
#include "uicommon/ui_strings.h"

#include <cstddef>

namespace {

constexpr INT kCaptionChars = 261;
constexpr INT kRawChars = 1024;
constexpr std::size_t kBaseBytes = 2048;
constexpr WORD kMaxNumberInserts = 8;

std::size_t Length(const WCHAR* text) {
    std::size_t n = 0;
    while (text != nullptr && text[n] != 0) {
        ++n;
    }
    return n;
}

// A terminated text of a fixed capacity that appends without running over.
class Bounded {
  public:
    Bounded(WCHAR* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
        buffer_[0] = 0;
    }
    void Append(const WCHAR* text) {
        for (; text != nullptr && *text != 0 && length_ + 1 < capacity_; ++text) {
            buffer_[length_++] = *text;
        }
        buffer_[length_] = 0;
    }

  private:
    WCHAR* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

// Three zeroed buffers freed together.
struct Buffers {
    WCHAR* message = nullptr;
    WCHAR* formatted = nullptr;
    WCHAR* raw = nullptr;
    ~Buffers() {
        for (WCHAR* b : {message, formatted, raw}) {
            if (b != nullptr) {
                GlobalFree(b);
            }
        }
    }
};

void PrinterCaption(SettingContext* ctx, WCHAR* caption) {
    caption[0] = 0;
    const WCHAR* name = CfgGetPrinterName(ctx);
    Bounded(caption, kCaptionChars).Append(name);
}

INT ShowRequest(SettingContext* ctx, HWND owner, std::optional<TextId> message, WORD iconFlags,
                WORD buttonFlags, const WCHAR* text) {
    MessageBoxRequest request{};
    request.message = message;
    request.iconFlags = iconFlags;
    request.buttonFlags = buttonFlags;
    request.insertKind = kInsertText;
    request.inserts = text;
    return UiComposeMessageBox(ctx, &request, owner);
}

} // namespace

INT UiComposeMessageBox(SettingContext* ctx, const MessageBoxRequest* request, HWND owner) {
    if (request == nullptr || (request->inserts != nullptr && request->insertKind == 0) ||
        ((request->insertKind == kInsertNumbers || request->insertKind == kInsertTexts) &&
         request->insertCount == 0)) {
        return 0;
    }
    const bool textInsert = request->inserts != nullptr && request->insertKind == kInsertText;
    const bool numberInserts = request->inserts != nullptr && request->insertKind == kInsertNumbers;
    const bool textInserts = request->inserts != nullptr && request->insertKind == kInsertTexts;
    const auto* texts = static_cast<const WCHAR* const*>(request->inserts);
    const std::size_t textCount =
        request->insertCount <= kMaxNumberInserts ? request->insertCount : 1;
    std::size_t bytes = kBaseBytes;
    if (request->prefix != nullptr) {
        bytes += (Length(request->prefix) + 1) * sizeof(WCHAR);
    }
    if (textInsert) {
        bytes += (Length(static_cast<const WCHAR*>(request->inserts)) + 1) * sizeof(WCHAR);
    } else if (numberInserts) {
        bytes += std::size_t{request->insertCount} * 32;
    } else if (textInserts) {
        for (std::size_t i = 0; i < textCount; ++i) {
            bytes += (Length(texts[i]) + 1) * sizeof(WCHAR);
        }
    }
    if (request->suffix != nullptr) {
        bytes += (Length(request->suffix) + 1) * sizeof(WCHAR);
    }
    Buffers buffers;
    buffers.message = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    buffers.formatted = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    buffers.raw = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    if (buffers.message == nullptr || buffers.formatted == nullptr || buffers.raw == nullptr) {
        return 0;
    }
    const std::size_t chars = bytes / sizeof(WCHAR);

    WCHAR caption[kCaptionChars];
    if (request->caption.has_value()) {
        UiLoadString(ctx, request->caption, caption, kCaptionChars, TRUE);
    } else {
        PrinterCaption(ctx, caption);
    }

    Bounded message(buffers.message, chars);
    if (request->prefix != nullptr) {
        message.Append(request->prefix);
        message.Append(u"\r\n\r\n");
    }
    UiLoadString(ctx, request->message, buffers.raw, kRawChars, TRUE);
    if (textInsert) {
        const UiFormatArg arg{static_cast<const WCHAR*>(request->inserts), 0};
        UiFormatText(buffers.formatted, chars, buffers.raw, &arg, 1);
        message.Append(buffers.formatted);
    } else if (numberInserts) {
        const auto* values = static_cast<const WORD*>(request->inserts);
        const std::size_t count =
            request->insertCount <= kMaxNumberInserts ? request->insertCount : 1;
        UiFormatArg args[kMaxNumberInserts] = {};
        for (std::size_t i = 0; i < count; ++i) {
            args[i] = {nullptr, static_cast<INT>(values[i])};
        }
        UiFormatText(buffers.formatted, chars, buffers.raw, args, count);
        message.Append(buffers.formatted);
    } else if (textInserts) {
        UiFormatArg args[kMaxNumberInserts] = {};
        for (std::size_t i = 0; i < textCount; ++i) {
            args[i] = {texts[i], 0};
        }
        UiFormatText(buffers.formatted, chars, buffers.raw, args, textCount);
        message.Append(buffers.formatted);
    } else {
        message.Append(buffers.raw);
    }
    if (request->suffix != nullptr) {
        message.Append(u"\r\n\r\n");
        message.Append(request->suffix);
        message.Append(u"\r\n\r\n");
    }
    zelp::platform::NoteMessageBoxStringId(
        request->message.has_value() ? TextNumber(*request->message) : 0);
    return MessageBoxW(owner, buffers.message, caption,
                       static_cast<UINT>(request->buttonFlags) | request->iconFlags);
}

INT UiShowWarningButtons(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                         WORD buttonFlags) {
    return ShowRequest(ctx, owner != nullptr ? owner : GetActiveWindow(), message, kWarningIcon,
                       buttonFlags, nullptr);
}

INT UiShowWarning(SettingContext* ctx, HWND owner, std::optional<TextId> message) {
    return UiShowWarningButtons(ctx, owner, message, MB_OK);
}

INT UiAskWarningOkCancel(SettingContext* ctx, HWND owner, std::optional<TextId> message) {
    return UiShowWarningButtons(ctx, owner, message, MB_OKCANCEL);
}

INT UiShowWarningWithText(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                          const WCHAR* text) {
    return ShowRequest(ctx, owner, message, kWarningIcon, MB_OK, text);
}

INT UiShowWarningWithTexts(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                           const WCHAR* const* texts, WORD count) {
    MessageBoxRequest request{};
    request.message = message;
    request.iconFlags = kWarningIcon;
    request.buttonFlags = MB_OK;
    request.insertKind = kInsertTexts;
    request.insertCount = count;
    request.inserts = texts;
    return UiComposeMessageBox(ctx, &request, owner);
}

INT UiShowMessage(SettingContext* ctx, HWND owner, std::optional<TextId> message, WORD iconFlags,
                  WORD buttonFlags) {
    return ShowRequest(ctx, owner, message, iconFlags, buttonFlags, nullptr);
}

INT UiShowSystemError(SettingContext* ctx, DWORD errorCode, HWND owner) {
    WCHAR* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, errorCode, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length != 0 && text != nullptr) {
        WCHAR caption[kCaptionChars];
        PrinterCaption(ctx, caption);
        MessageBoxW(owner, text, caption, MB_ICONWARNING);
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    return 1;
}
