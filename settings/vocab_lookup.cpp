#include "settings/vocab_lookup.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

bool SameName(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Name indexes of the static tables, built once; the first record of a name
// wins, as a scan in table order would find it.  The description compiler
// looks up every word of a description by name, so the index is a flat
// open-addressed table: one hash of the name, then slots side by side.
template <typename Record> class NameIndex {
  public:
    void Add(const Record* record) {
        if (record->name == nullptr)
            return;
        const std::string_view name(record->name);
        if (Find(name) != nullptr)
            return; // the first of a name stays
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        Place({Hash(name), static_cast<std::uint32_t>(name.size()), record});
        ++count_;
    }

    const Record* Find(std::string_view name) const {
        if (slots_.empty())
            return nullptr;
        const std::uint64_t hash = Hash(name);
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.record == nullptr)
                return nullptr;
            if (slot.hash == hash && slot.length == name.size() &&
                SameBytes(slot.record->name, name))
                return slot.record;
        }
    }

  private:
    struct Slot {
        std::uint64_t hash;
        std::uint32_t length;
        const Record* record;
    };

    // Eight bytes of a name from i (fewer at its end, the rest zero).
    static std::uint64_t Word(std::string_view name, std::size_t i) {
        std::uint64_t word = 0;
        if (i + 8 <= name.size()) {
            std::memcpy(&word, name.data() + i, 8);
        } else {
            for (std::size_t k = i; k < name.size(); ++k)
                word |= std::uint64_t(static_cast<unsigned char>(name[k])) << (8 * (k - i));
        }
        return word;
    }

    // Eight bytes at a time, mixed by multiplication.
    static std::uint64_t Hash(std::string_view name) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
        std::size_t i = 0;
        for (; i + 8 <= name.size(); i += 8) {
            h = (h ^ Word(name, i)) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        h = (h ^ Word(name, i)) * 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 29);
    }

    // Whether the record's name starts with the bytes of name (the caller
    // has compared the lengths), eight at a time.
    static bool SameBytes(const char* recorded, std::string_view name) {
        const std::string_view mine(recorded, name.size());
        for (std::size_t i = 0; i < name.size(); i += 8) {
            if (Word(mine, i) != Word(name, i))
                return false;
        }
        return true;
    }

    void Place(const Slot& slot) {
        std::size_t i = slot.hash & (slots_.size() - 1);
        while (slots_[i].record != nullptr)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = slot;
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{0, 0, nullptr});
        for (const Slot& slot : old)
            if (slot.record != nullptr)
                Place(slot);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

template <typename Record>
void IndexNames(NameIndex<Record>& index, const TableHeader<const Record>& table) {
    for (std::uint16_t i = 0; i < table.count; ++i) {
        index.Add(&table.first[i]);
    }
}

const NameIndex<SymbolRecord>& SymbolNames() {
    static const NameIndex<SymbolRecord> index = [] {
        NameIndex<SymbolRecord> built;
        IndexNames(built, StgGetSymbolTable());
        return built;
    }();
    return index;
}

const NameIndex<ConstantRecord>& ConstantNames() {
    static const NameIndex<ConstantRecord> index = [] {
        NameIndex<ConstantRecord> built;
        for (const auto& half : StgGetConstantTable().halves) {
            IndexNames(built, half);
        }
        return built;
    }();
    return index;
}

template <typename Record>
const Record* FindByName(const NameIndex<Record>& index, const char* name) {
    if (!name) {
        return nullptr;
    }
    return index.Find(name);
}

template <typename Page> Page* FindPageIf(std::span<Page> pages, auto&& match) {
    for (Page& page : pages) {
        if (match(page)) {
            return &page;
        }
    }
    return nullptr;
}

ControlRecord* FindControlIf(std::span<const PageRecord> pages, const PageRecord* page,
                             auto&& match) {
    auto scan = [&](const PageRecord& p) -> ControlRecord* {
        if (!p.controls) {
            return nullptr;
        }
        for (std::int16_t i = 0; i < p.controlCount; ++i) {
            if (match(p.controls[i])) {
                return &p.controls[i];
            }
        }
        return nullptr;
    };
    if (page) {
        return scan(*page);
    }
    for (const PageRecord& p : pages) {
        if (ControlRecord* c = scan(p)) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

const SymbolRecord* StgFindSymbolById(std::optional<Symbol> symbol) {
    if (!symbol) {
        return nullptr;
    }
    const auto& table = StgGetSymbolTable();
    for (std::uint16_t i = 0; i < table.count; ++i) {
        if (table.first[i].number == *symbol) {
            return &table.first[i];
        }
    }
    return nullptr;
}

const SymbolRecord* StgFindSymbolByName(const char* name) {
    return FindByName(SymbolNames(), name);
}

const SymbolRecord* StgFindSymbolByNameView(std::string_view name) {
    return SymbolNames().Find(name);
}

const ConstantRecord* StgFindConstantByValue(std::uint32_t item, std::int32_t value) {
    const auto wantedItem = static_cast<std::uint16_t>(item);
    const auto wantedValue = static_cast<std::uint16_t>(value);
    for (const auto& half : StgGetConstantTable().halves) {
        for (std::uint16_t i = 0; i < half.count; ++i) {
            const ConstantRecord& c = half.first[i];
            if (c.itemId == wantedItem && static_cast<std::uint16_t>(c.value) == wantedValue) {
                return &c;
            }
        }
    }
    return nullptr;
}

const ConstantRecord* StgFindConstantByName(const char* name) {
    return FindByName(ConstantNames(), name);
}

const ConstantRecord* StgFindConstantByNameView(std::string_view name) {
    return ConstantNames().Find(name);
}

const MessageRecord* StgFindMessage(std::optional<Message> message) {
    if (!message) {
        return nullptr;
    }
    const auto& table = StgGetMessageTable();
    for (std::uint16_t i = 0; i < table.count; ++i) {
        if (table.first[i].message == *message) {
            return &table.first[i];
        }
    }
    return nullptr;
}

const MessageRecord* StgFindMessageByName(const char* name) {
    if (!name) {
        return nullptr;
    }
    const auto& table = StgGetMessageTable();
    for (std::uint16_t i = 0; i < table.count; ++i) {
        if (SameName(table.first[i].name, name)) {
            return &table.first[i];
        }
    }
    return nullptr;
}

std::uint32_t StgMessageCount() {
    return StgGetMessageTable().count;
}

const MessageRecord* StgGetMessage(std::uint32_t n) {
    const auto& table = StgGetMessageTable();
    return n < table.count ? &table.first[n] : nullptr;
}

std::span<const PageRecord> StgStaticPages() {
    const auto& table = StgGetPageTable();
    return {table.first, table.count};
}

const PageRecord* StgFindPage(std::span<const PageRecord> pages, std::optional<UiPage> page) {
    if (!page) {
        return nullptr;
    }
    return FindPageIf(pages, [&](const PageRecord& p) { return PageOf(p) == *page; });
}
PageRecord* StgFindPage(std::span<PageRecord> pages, std::optional<UiPage> page) {
    if (!page) {
        return nullptr;
    }
    return FindPageIf(pages, [&](const PageRecord& p) { return PageOf(p) == *page; });
}

const PageRecord* StgFindPageByWindow(std::span<const PageRecord> pages, HWND hwnd) {
    if (!hwnd) {
        return nullptr;
    }
    return FindPageIf(pages, [&](const PageRecord& p) { return p.hwnd == hwnd; });
}
PageRecord* StgFindPageByWindow(std::span<PageRecord> pages, HWND hwnd) {
    if (!hwnd) {
        return nullptr;
    }
    return FindPageIf(pages, [&](const PageRecord& p) { return p.hwnd == hwnd; });
}

const PageRecord* StgFindPageByName(std::span<const PageRecord> pages, const char* name) {
    return FindPageIf(pages, [&](const PageRecord& p) { return SameName(p.name, name); });
}
PageRecord* StgFindPageByName(std::span<PageRecord> pages, const char* name) {
    return FindPageIf(pages, [&](const PageRecord& p) { return SameName(p.name, name); });
}

ControlRecord* StgGetPageControl(const PageRecord* page, std::uint32_t n) {
    if (!page || !page->controls || page->controlCount <= 0 ||
        n >= static_cast<std::uint32_t>(page->controlCount)) {
        return nullptr;
    }
    return &page->controls[n];
}

ControlRecord* StgFindControl(std::span<const PageRecord> pages, const PageRecord* page,
                              std::optional<UiControl> control) {
    if (!control) {
        return nullptr;
    }
    return FindControlIf(pages, page,
                         [&](const ControlRecord& c) { return ControlOf(c) == *control; });
}

ControlRecord* StgFindControlByWindow(std::span<const PageRecord> pages, const PageRecord* page,
                                      HWND hwnd) {
    if (!hwnd) {
        return nullptr;
    }
    return FindControlIf(pages, page, [&](const ControlRecord& c) { return c.hwnd == hwnd; });
}

ControlRecord* StgFindControlBySymbol(std::span<const PageRecord> pages, const PageRecord* page,
                                      std::optional<Symbol> symbol) {
    if (!symbol) {
        return nullptr;
    }
    return FindControlIf(pages, page,
                         [&](const ControlRecord& c) { return c.symbol == SymbolNumber(*symbol); });
}

ControlRecord* StgFindControlByName(std::span<const PageRecord> pages, const PageRecord* page,
                                    const char* name) {
    const SymbolRecord* symbol = StgFindSymbolByName(name);
    return symbol ? StgFindControlBySymbol(pages, page, symbol->number) : nullptr;
}

BOOL StgFindValueInLists(const ItemValueList* lists, std::uint32_t item, std::int32_t value) {
    if (!lists) {
        return FALSE;
    }
    for (const ItemValueList* list = lists; list->itemId != 0; ++list) {
        if (list->itemId != item) {
            continue;
        }
        for (std::uint32_t i = 0; i < list->count; ++i) {
            if (list->values[i] == value) {
                return TRUE;
            }
        }
        return FALSE;
    }
    return FALSE;
}

const ItemGroup* StgGetItemList(std::int32_t n) {
    if (n < 0 || n >= kItemGroupCount) {
        return nullptr;
    }
    return &StgGetItemGroupTable()[n];
}

BOOL StgIsItemInList(std::int32_t n, std::int32_t id) {
    const ItemGroup* group = StgGetItemList(n);
    if (!group) {
        return FALSE;
    }
    for (std::uint32_t i = 0; i < group->count; ++i) {
        if (group->ids[i] == id) {
            return TRUE;
        }
    }
    return FALSE;
}

const ResolutionRecord* StgFindResolution(std::uint32_t code) {
    if (code == 0) {
        return nullptr;
    }
    for (const ResolutionRecord* r = StgGetResolutionTable(); r->code != 0; ++r) {
        if (r->code == code) {
            return r;
        }
    }
    return nullptr;
}

std::uint16_t StgFindResolutionCode(std::uint32_t x, std::uint32_t y) {
    if (x == 0 || y == 0) {
        return 0;
    }
    for (const ResolutionRecord* r = StgGetResolutionTable(); r->code != 0; ++r) {
        if (r->xDpi == x && r->yDpi == y) {
            return r->code;
        }
    }
    return 0;
}

std::uint16_t StgFindResolutionByDpi(std::uint32_t x) {
    for (const ResolutionRecord* r = StgGetResolutionTable(); r->code != 0; ++r) {
        if (r->xDpi == x) {
            return r->code;
        }
    }
    return 0;
}

std::uint16_t StgFindNextResolutionByDpi(std::uint32_t x, std::uint32_t code) {
    const ResolutionRecord* from = StgFindResolution(code);
    if (!from) {
        return 0;
    }
    for (const ResolutionRecord* r = from + 1; r->code != 0; ++r) {
        if (r->xDpi == x) {
            return r->code;
        }
    }
    return 0;
}
