// The control-image table and the button-label table of the interface.
#include "ui/ui_interface_tables.h"

#include <cstdint>

namespace {

struct ControlImageRecord {
    WORD controlId;
    WORD option;
    WORD imageId;
    WORD greyedImageId; // 0 none
    WORD stringId;      // tooltip text, 0 none
};

// The colour choice of the copy-protection pattern (control 2937, item 512),
// whose options are string ids.  Ends at option 0.
constexpr ControlImageRecord kControlImages[] = {
    {2937, 13137, 7447, 7451, 0},
    {2937, 13138, 7446, 7450, 0},
    {2937, 13139, 7445, 7449, 0},
    {2937, 13140, 7448, 7452, 0},
    {0, 0, 0, 0, 0},
};

struct ButtonLabelRecord {
    WORD controlId;
    WORD stringId;
};

// The captions of the preset buttons, drawn beside their pictures.
constexpr WORD kManagePresets = 13197;
constexpr WORD kManage = 13198;
constexpr WORD kSavePreset = 13199;
constexpr WORD kPresets = 13200;
constexpr ButtonLabelRecord kButtonLabels[] = {
    {2037, kManage},  {2038, kSavePreset}, {2079, kManage},  {2080, kSavePreset},
    {2096, kManage},  {2097, kSavePreset}, {2114, kManage},  {2115, kSavePreset},
    {2714, kManage},  {2715, kSavePreset}, {2003, 13187},    {2002, kManagePresets},
    {2140, 13191},    {2143, 13189},       {2144, 13190},    {2502, 13192},
    {2503, 13193},    {2792, 13194},       {2802, 13195},    {2803, 13196},
    {2922, kPresets}, {2923, kSavePreset}, {3114, kPresets}, {3115, kSavePreset},
    {0, 0},
};

constexpr std::uint16_t kGreyedBits = 0x000C;

const ControlImageRecord* FindImage(const ControlRecord* control, WORD option) {
    if (control == nullptr) {
        return nullptr;
    }
    for (const ControlImageRecord* r = kControlImages; r->option != 0; ++r) {
        if (r->controlId == control->controlId && r->option == option) {
            return r;
        }
    }
    return nullptr;
}

} // namespace

WORD FmGetControlImageId(const ControlRecord* control, WORD option) {
    const ControlImageRecord* row = FindImage(control, option);
    if (row == nullptr) {
        return 0;
    }
    if (row->greyedImageId != 0 && (control->state & kGreyedBits) != 0) {
        return row->greyedImageId;
    }
    return row->imageId;
}

WORD FmGetControlOptionTextId(const ControlRecord* control, WORD option) {
    const ControlImageRecord* row = FindImage(control, option);
    return row != nullptr ? row->stringId : 0;
}

WORD FmSetButtonLabelId(SettingContext* ctx, const ControlRecord* control) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return 0;
    }
    ctx->work->buttonLabelId = 0;
    if (control == nullptr) {
        return 0;
    }
    for (const ButtonLabelRecord* r = kButtonLabels; r->controlId != 0; ++r) {
        if (r->controlId == control->controlId) {
            ctx->work->buttonLabelId = r->stringId;
            return r->stringId;
        }
    }
    return 0;
}

void FmClearButtonLabelId(SettingContext* ctx) {
    if (ctx != nullptr && ctx->work != nullptr) {
        ctx->work->buttonLabelId = 0;
    }
}
