// The words of lp -o and of PostScript printer descriptions a person brings
// along, with what each sets here and the values lp takes for it: the table
// the hints are answered from (cups_hints.cpp).
#pragma once

#include "settings/item_ids.h"

namespace zelp::host {

// What a word of lp sets here.
enum class CupsKind {
    Media,       // paper, its type and its tray, in one value
    Setting,     // the value picks a choice of one setting
    Sides,       // one-sided, or two-sided on an edge
    NumberUp,    // pages a sheet
    Copies,      // a number
    Orientation, // 3 or 4, portrait or landscape
    Switch,      // a truth word
    FitToPage,
};

struct CupsWord {
    const char* word;
    CupsKind kind;
    SettingItem item;
};

inline constexpr CupsWord kCupsWords[] = {
    {"sides", CupsKind::Sides, SettingItem::zdmFuncSelectDuplex},
    {"Duplex", CupsKind::Sides, SettingItem::zdmFuncSelectDuplex},
    {"media", CupsKind::Media, SettingItem::dmPaperSize},
    {"PageSize", CupsKind::Setting, SettingItem::dmPaperSize},
    {"media-size", CupsKind::Setting, SettingItem::dmPaperSize},
    {"media-type", CupsKind::Setting, SettingItem::zdmMediaType},
    {"MediaType", CupsKind::Setting, SettingItem::zdmMediaType},
    {"media-source", CupsKind::Setting, SettingItem::dmDefaultSource},
    {"InputSlot", CupsKind::Setting, SettingItem::dmDefaultSource},
    {"number-up", CupsKind::NumberUp, SettingItem::zdmNUPType},
    {"copies", CupsKind::Copies, SettingItem::dmCopies},
    {"orientation-requested", CupsKind::Orientation, SettingItem::dmOrientation},
    {"landscape", CupsKind::Orientation, SettingItem::dmOrientation},
    {"print-color-mode", CupsKind::Setting, SettingItem::dmColor},
    {"ColorModel", CupsKind::Setting, SettingItem::dmColor},
    {"collate", CupsKind::Switch, SettingItem::dmCollate},
    {"output-bin", CupsKind::Setting, SettingItem::zdmOutputTrayID},
    {"OutputBin", CupsKind::Setting, SettingItem::zdmOutputTrayID},
    {"Resolution", CupsKind::Setting, SettingItem::zdmDstResolutionW},
    {"fit-to-page", CupsKind::FitToPage, SettingItem::zdmFuncSelectScale},
};

// lp's words for no second side and for the edges (sides, then the
// PostScript description's Duplex).
inline constexpr const char* kOneSided[] = {"one-sided", "None"};
inline constexpr const char* kLongEdge[] = {"two-sided-long-edge", "DuplexNoTumble"};
inline constexpr const char* kShortEdge[] = {"two-sided-short-edge", "DuplexTumble"};
// lp's orientation-requested numbers.
inline constexpr int kCupsPortrait = 3;
inline constexpr int kCupsLandscape = 4;

} // namespace zelp::host
