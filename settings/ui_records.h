// Page and control records of the interface: static tables built into the
// library and copied into every settings context, where the interface keeps
// window handles, states and bindings.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"
#include "settings/page_ids.h"
#include "settings/symbol_ids.h"

struct ItemRecord;
struct ItemNode;

// Page kind bits.
inline constexpr std::uint16_t kPageDocument = 0x0001;
inline constexpr std::uint16_t kPageDevice = 0x0002;
inline constexpr std::uint16_t kPageSubDialog = 0x0004;
inline constexpr std::uint16_t kPagePreset = 0x0010;
inline constexpr std::uint16_t kPageSubSheet = 0x0020;
// The kinds of a file dialog's page (settings files, pictures, overlays,
// the folder of intermediate files).
inline constexpr std::uint16_t kPageFileKinds = 0xBF00;

// A control's state word, stored by the page refresh: bits 0-1 hide the
// control (the constraint column of its description rules), bits 2-3 grey
// it (the description's hidden column); any bit of a pair counts.
inline constexpr std::uint16_t kControlHideBits = 0x0003;
inline constexpr std::uint16_t kControlGreyBits = 0x000C;
inline constexpr int kControlGreyShift = 2;

struct ControlRecord {
    std::uint16_t symbol;    // SymbolNumber: binds the item and the description node
    std::uint16_t controlId; // dialog control id
    std::uint16_t kind;      // control kind
    std::uint16_t altId;
    std::uint16_t helpId;
    std::uint16_t tooltipId;
    std::uint16_t reasonId;
    std::uint16_t buddyId;
    std::uint16_t actionCode;
    const ItemNode* ruleNode;
    ItemRecord* item;
    void* oldWndProc;
    const std::uint16_t* kindData;
    std::uint32_t flags;
    std::uint16_t state; // kControlHideBits, kControlGreyBits
    HWND hwnd;
    std::uint32_t lockFlags;
    std::uint16_t lockMessageId;
    std::uint16_t lockItem;
};

struct PageRecord {
    std::uint16_t pageId;
    std::uint16_t symbol;
    std::uint16_t flags;
    const char* name; // ANSI, "ZPD_IDD_..." or a file-dialog name
    std::uint16_t helpId;
    ControlRecord* controls;
    std::int16_t controlCount;
    HWND hwnd;
    std::uint32_t modal;
};

// The page and the control a record stands for.  Every record is built from
// the page and control tables that also make the enumerators, so its number
// is one of them; code hands pages and controls on by these, never by the
// record's number.
constexpr UiPage PageOf(const PageRecord& page) {
    return static_cast<UiPage>(page.pageId);
}
constexpr UiControl ControlOf(const ControlRecord& control) {
    return static_cast<UiControl>(control.controlId);
}

// The symbol a control or a page carries; empty for a record that carries
// none (0).
constexpr std::optional<Symbol> SymbolOf(const ControlRecord& control) {
    return SymbolFromNumber(control.symbol);
}
constexpr std::optional<Symbol> SymbolOf(const PageRecord& page) {
    return SymbolFromNumber(page.symbol);
}
