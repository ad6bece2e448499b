// The static context template and the supported-driver lookup.
#include "settings/context_template.h"

#include "settings/item_table.h"
#include "settings/vocab_tables.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace {

struct TemplateStore {
    SettingContext context{};
    WorkArea work{};
    SettingsBlock placeholder{};
    ItemRecord items[kItemCount]{};
    ItemSideBlock sides[kItemCount]{};
    PageRecord pages[kPageCount]{};
    ModelSlot model[kModelSlotCount]{};

    TemplateStore() {
        for (DWORD i = 0; i < kItemCount; ++i) {
            StgInitItemRecord(kItemTable[i], &items[i], &sides[i]);
        }
        const TableHeader<const PageRecord>& staticPages = StgGetPageTable();
        const WORD pageCount = staticPages.count < kPageCount ? staticPages.count : kPageCount;
        for (WORD p = 0; p < pageCount; ++p) {
            pages[p] = staticPages.first[p];
            // The template's pages keep no controls of their own: whoever needs
            // the controls without a context reads the static page table.
            pages[p].controls = nullptr;
            pages[p].controlCount = 0;
        }
        std::memcpy(model, StgGetModelTemplate(), sizeof(model));

        const ConstantTable& constants = StgGetConstantTable();
        context.items = {kItemCount, items};
        context.pages = {pageCount, pages};
        context.symbols = StgGetSymbolTable();
        context.constants = constants.halves[0];
        context.mediaConstants = constants.halves[1];
        context.messages = StgGetMessageTable();
        context.model = model;
        context.settings = &placeholder;
        context.work = &work;
    }
};

const TableHeader<const SupportedDriverRow>* DriverTableOf(SettingContext* ctx) {
    if (ctx == nullptr) {
        ctx = StgGetContextTemplate();
    }
    if (ctx->model == nullptr) {
        return nullptr;
    }
    return static_cast<const TableHeader<const SupportedDriverRow>*>(
        StgModelSlots(ctx)[kModelSlotSupportedDrivers].table);
}

} // namespace

namespace {
// Made on first use; a library that is unloaded frees it at detach, so that
// nothing of it outlives the library's code.
std::atomic<TemplateStore*> templateStore{nullptr};
} // namespace

SettingContext* StgGetContextTemplate() {
    TemplateStore* store = templateStore.load(std::memory_order_acquire);
    if (store == nullptr) {
        auto* made = new TemplateStore();
        if (templateStore.compare_exchange_strong(store, made, std::memory_order_acq_rel)) {
            store = made;
        } else {
            delete made; // another thread was first
        }
    }
    return &store->context;
}

void StgFreeContextTemplate() {
    delete templateStore.exchange(nullptr, std::memory_order_acq_rel);
}

WORD StgSupportedDriverCount(SettingContext* ctx) {
    const TableHeader<const SupportedDriverRow>* table = DriverTableOf(ctx);
    return table != nullptr ? table->count : 0;
}

const SupportedDriverRow* StgGetSupportedDriverRow(SettingContext* ctx, DWORD n) {
    const TableHeader<const SupportedDriverRow>* table = DriverTableOf(ctx);
    if (table == nullptr || n >= table->count) {
        return nullptr;
    }
    return &table->first[n];
}

const SupportedDriverRow* StgFindSupportedDriverName(SettingContext* ctx, const WCHAR* name) {
    const TableHeader<const SupportedDriverRow>* table = DriverTableOf(ctx);
    if (table == nullptr || name == nullptr) {
        return nullptr;
    }
    for (WORD i = 0; i < table->count; ++i) {
        const char16_t* rowName = table->first[i].name;
        if (rowName != nullptr && std::u16string_view(rowName) == std::u16string_view(name)) {
            return &table->first[i];
        }
    }
    return nullptr;
}
