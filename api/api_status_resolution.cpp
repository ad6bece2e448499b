// The resolution and colour-plane status items: the resolution as a code
// of the resolution table or as a number, as the description defines it,
// and the toner planes a print uses.
#include "api/api_status_handlers.h"
#include "api/api_status_layouts.h"

#include "api/api_support.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_types.h"

namespace {

// The entries pair up by index with kPlaneFields below: position i must name the same plane in
// both tables, and the loops that use them run over exactly four entries.
constexpr SettingItem kPlaneItems[] = {
    SettingItem::zdmPlaneUseCMYKCyan, SettingItem::zdmPlaneUseCMYKMagenta,
    SettingItem::zdmPlaneUseCMYKYellow,
    SettingItem::zdmPlaneUseCMYKBlack}; // cyan, magenta, yellow, black

DWORD ColorPlanesStatusRecord::*const kPlaneFields[] = {
    &ColorPlanesStatusRecord::cyan, &ColorPlanesStatusRecord::magenta,
    &ColorPlanesStatusRecord::yellow, &ColorPlanesStatusRecord::black};

} // namespace

// --- Resolution ----------------------------------------------------------------------------

INT ApiSetResolution(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto* r = static_cast<const StatusValueRecord*>(record);
    // Three outcomes: negative is a failure, 1 means the record carries the resolution as a
    // number, and anything else means it carries a table code.
    const INT numeric = ApiResolutionIsNumeric(ctx);
    if (numeric < 0) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    if (numeric == 1) {
        if (!ApiStatusValueAllowed(ctx, SettingItem::zdmDstResolutionBoth, r->value)) {
            return -1;
        }
        ApiWriteStatusSetting(ctx, SettingItem::zdmDstResolutionBoth, r->value);
        // Runs after the new value is stored, and only for numeric resolutions; the code branch
        // writes its setting and goes straight to the quality update.
        ApiRunResolutionTransacts(ctx);
    } else {
        // Only the low 16 bits form the code, so 0x00010005 looks up code 5.
        const ResolutionRecord* row = StgFindResolution(r->value & 0xFFFF);
        if (row == nullptr) {
            ApiSetSessionError(ctx, kStatusErrInternal);
            return -1;
        }
        // The table row's horizontal value is what gets checked and stored, not the code from the
        // record.
        if (!ApiStatusValueAllowed(ctx, SettingItem::zdmDstResolutionW, row->xDpi)) {
            return -1;
        }
        StgSetItem(ctx, SettingItem::zdmDstResolutionW, row->xDpi);
    }
    // Both branches meet here with the resolution already written, which the quality update
    // depends on. Refused values return earlier and leave the quality alone.
    StgSyncQualityFromResolution(StgGetSettingsBlock(ctx), ctx);
    return 1;
}

INT ApiGetResolution(SettingContext* ctx, DWORD, void* record, DWORD) {
    if (record == nullptr) {
        return sizeof(StatusValueRecord);
    }
    const INT numeric = ApiResolutionIsNumeric(ctx);
    if (numeric < 0) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    auto* r = static_cast<StatusValueRecord*>(record);
    if (numeric == 1) {
        r->value = ApiReadStatusSetting(ctx, SettingItem::zdmDstResolutionBoth);
    } else {
        const auto dpi =
            static_cast<std::uint32_t>(StgGetItem(ctx, SettingItem::zdmDstResolutionW));
        // The width setting is passed for both directions, so the lookup is for a resolution that
        // is equal in x and y. A 600 in the setting asks for 600 by 600, and 0 means that no code
        // matches.
        const std::uint16_t code = StgFindResolutionCode(dpi, dpi);
        if (code == 0) {
            return -1;
        }
        r->value = code;
    }
    return sizeof(StatusValueRecord);
}

// --- Colour planes ---------------------------------------------------------------------------

INT ApiSetColorPlanes(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto& r = *static_cast<const ColorPlanesStatusRecord*>(record);
    if (r.cyan == 0 && r.magenta == 0 && r.yellow == 0 && r.black == 0) {
        return -1; // a print needs a plane
    }
    // All four values are checked before the first is written. If black is refused, cyan, magenta
    // and yellow have not been changed either.
    for (int i = 0; i < 4; ++i) {
        if (!ApiStatusValueAllowed(ctx, kPlaneItems[i], r.*kPlaneFields[i])) {
            return -1;
        }
    }
    for (int i = 0; i < 4; ++i) {
        StgSetItem(ctx, kPlaneItems[i], r.*kPlaneFields[i]);
    }
    return 1;
}

INT ApiVerifyColorPlanes(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    if (record == nullptr) {
        return -1;
    }
    const auto& r = *static_cast<const ColorPlanesStatusRecord*>(record);
    for (int i = 0; i < 4; ++i) {
        // Compares all four planes as 32-bit values, the zero ones included, so a plane that
        // stayed on against the request fails the check.
        if (static_cast<DWORD>(StgGetItem(ctx, kPlaneItems[i])) != r.*kPlaneFields[i]) {
            return -1;
        }
    }
    return 1;
}

INT ApiGetColorPlanes(SettingContext* ctx, DWORD, void* record, DWORD) {
    // Without a record only the size is answered. With one, the four plane fields are filled and
    // the rest of the record is left as it came.
    if (record != nullptr) {
        auto& r = *static_cast<ColorPlanesStatusRecord*>(record);
        for (int i = 0; i < 4; ++i) {
            r.*kPlaneFields[i] = static_cast<DWORD>(StgGetItem(ctx, kPlaneItems[i]));
        }
    }
    return sizeof(ColorPlanesStatusRecord);
}
