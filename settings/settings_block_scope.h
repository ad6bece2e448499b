// Runs the item accessors of a context on another settings block for the
// life of the scope: the operations that take a block and a context write
// the block they are given (the context's own when it is null).
#pragma once

#include "settings/setting_context.h"

class StgBlockScope {
  public:
    StgBlockScope(SettingContext* ctx, SettingsBlock* block)
        : ctx_(ctx), own_(ctx != nullptr ? ctx->settings : nullptr) {
        if (ctx_ != nullptr && block != nullptr) {
            ctx_->settings = block;
        }
    }
    ~StgBlockScope() {
        if (ctx_ != nullptr) {
            ctx_->settings = own_;
        }
    }
    StgBlockScope(const StgBlockScope&) = delete;
    StgBlockScope& operator=(const StgBlockScope&) = delete;

  private:
    SettingContext* ctx_;
    SettingsBlock* own_;
};
