// The one-time fix-up of a context's item, page and control copies before
// the interface binds its controls for the first time.
#pragma once

#include "settings/setting_context.h"

// Notify masks, control flags, the preset value map, controls that share
// one setting, the colour-balance and watermark kind data, the build's step
// and list data (uicommon/ui_kind_data.h) and the item aliases.  Runs once per context; later calls
// do nothing.
void UiFixUpLoadedModel(SettingContext* ctx);

// The process-wide kind-data records the fix-up points controls at.
const std::uint16_t* UiColourBalanceRecord();
const std::uint16_t* UiWatermarkRecord();
