// The watermarks module, window-free part: the action that writes the
// current stamp back to the list.
#include "modules/watermark.h"

#include "config/cfg_stamp_list.h"
#include "settings/item_access.h"

INT FmWatermarkOnAction(SettingContext* ctx, WORD action, void*) {
    if (action != kFmActionStampWriteFile) {
        return 0;
    }
    if (ctx == nullptr || ctx->work == nullptr) {
        return 1;
    }
    const LONG_PTR id = StgGetItem(ctx, kCfgStampIdItem);
    if (StgGetItem(ctx, kCfgWatermarkOnItem) != 0 && id >= 0 && id < CfgGetStampCount(ctx)) {
        CfgSaveStamp(ctx, static_cast<INT>(id));
    }
    return 1;
}
