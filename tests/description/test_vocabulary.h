// A small vocabulary for description fixtures, and helpers to compile text.
#pragma once

#include "description/desc_compile.h"
#include "description/desc_vocabulary.h"

#include <map>
#include <string>
#include <vector>

namespace zelp::test {

// Gives description tests a fixed set of names to compile against and captures what a compile
// reports. Compiled hands the shared vocabulary table and the listing of its own log to
// DscCompileBuffer. While that runs, name lookups and report entries come back through plain
// callbacks, which find their maps or their log through a user pointer. These pointers hold the
// address of the owning object, so the owners cannot be copied. The parse state lives as long as
// the Compiled object.
struct TestVocabulary {
    std::map<std::string, DscSymbolInfo> symbols;
    std::map<std::string, INT> constants;
    std::map<std::string, WORD> messages;
    std::map<std::string, WORD> pages;
    std::map<std::string, WORD> controls;
    DscVocabulary table{};

    TestVocabulary() {
        // The lambdas capture nothing and reach the maps through this pointer alone, so it must
        // point to the object that owns them.
        table.user = this;
        table.findSymbol = [](const void* u, const char* n, DscSymbolInfo* out) {
            return Find(static_cast<const TestVocabulary*>(u)->symbols, n, out);
        };
        table.findConstant = [](const void* u, const char* n, INT* out) {
            return Find(static_cast<const TestVocabulary*>(u)->constants, n, out);
        };
        table.findMessage = [](const void* u, const char* n, WORD* out) {
            return Find(static_cast<const TestVocabulary*>(u)->messages, n, out);
        };
        table.findPage = [](const void* u, const char* n, WORD* out) {
            return Find(static_cast<const TestVocabulary*>(u)->pages, n, out);
        };
        table.findControl = [](const void* u, const char* n, WORD* out) {
            return Find(static_cast<const TestVocabulary*>(u)->controls, n, out);
        };
    }
    // A copied table would keep the user pointer of its source and read maps that may be gone.
    TestVocabulary(const TestVocabulary&) = delete;
    TestVocabulary& operator=(const TestVocabulary&) = delete;

    // Names match exactly, including case. On a miss the result is false and *out is left
    // untouched, so callers must look at the result first. A null name is not allowed, because the
    // key is built as a std::string.
    template <typename M, typename T> static bool Find(const M& m, const char* name, T* out) {
        auto it = m.find(name);
        if (it == m.end())
            return false;
        *out = it->second;
        return true;
    }
};

// The fixture vocabulary: a handful of items, constants and names.
inline const TestVocabulary& FixtureVocabulary() {
    // Built once on first use and never deleted, so the table's address stays valid for compiles
    // until the process ends.
    static TestVocabulary* v = [] {
        auto* t = new TestVocabulary;
        // Each pair is the item id and then the symbol number. ZPD_Far has an id high enough to
        // get no slot, which the default value test needs.
        t->symbols = {
            {"IDOKBUTTON", {0, 1}},           {"IDCANCELBUTTON", {0, 2}},
            {"ZPD_Orientation", {7, 500}},    {"ZPD_PaperSize", {8, 501}},
            {"ZPD_DefaultSource", {13, 502}}, {"ZPD_PrintQuality", {14, 56}},
            {"ZPD_Duplex", {18, 503}},        {"ZPD_MediaType", {29, 504}},
            {"ZPD_Copies", {12, 505}},        {"ZPD_UserName", {200, 506}},
            {"ZPD_Collate", {22, 507}},       {"ZPD_FontSub", {10005, 508}},
            {"ZPD_Staple", {300, 509}},       {"ZPD_OptionDuplex", {10014, 212}},
            {"ZPD_Far", {1600, 510}},         {"ZPD_Condition", {800, 511}},
            {"ZPD_Mirror", {301, 512}},       {"ZPD_IDD_BASIC", {0, 484}},
        };
        // Values are mostly unlike an option's position in a list, so a test can tell a stored
        // value from an index. ZDMPAPER_BIG needs more than 16 bits on purpose.
        t->constants = {
            {"ZDMORIENT_PORTRAIT", 2026},
            {"ZDMORIENT_LANDSCAPE", 2027},
            {"ZDMPAPER_A4", 41},
            {"ZDMPAPER_A3", 42},
            {"ZDMPAPER_LETTER", 1},
            {"ZDMPAPER_BIG", 0x10005},
            {"DMRES_600", 86},
            {"DMRES_1200", 87},
            {"ZDMSOURCE_TRAY1", 2},
            {"ZDMSOURCE_TRAY2", 3},
            {"ZDMDUPLEX_OFF", 0},
            {"ZDMDUPLEX_LONG", 1},
            {"ZDMDUPLEX_SHORT", 2},
            {"ZDMMEDIA_PLAIN", 0},
            {"ZDMMEDIA_THICK", 5},
            {"ZDMFONTSUB_STANDARD", 1},
            {"ZDMSTAPLE_OFF", 0},
            {"ZDMSTAPLE_LEFT", 1},
            {"IDS_PORTRAIT", 1001},
            {"IDS_LANDSCAPE", 1002},
            {"ZDMNAME_GUEST", 7},
        };
        t->messages = {{"ZPD_DuplexOnMessage", 10080}};
        // The kinds of names are looked up separately: ZPD_IDD_BASIC is 1002 as a page and 484 as
        // a symbol.
        t->pages = {{"ZPD_IDD_BASIC", 1002}};
        t->controls = {{"ZPD_IDC_BASIC_CHOICE_MEDIATYPE", 2017}};
        return t;
    }();
    return *v;
}

// Collects the listing of a compile.
struct ListingLog {
    struct Entry {
        DWORD line;
        std::string keyword;
        std::string reason;
        bool warning;
    };
    std::vector<Entry> entries;
    DscCompileListing listing{};

    ListingLog() {
        listing.user = this;
        listing.report = [](void* u, DWORD line, const char* keyword, const char* reason,
                            bool warning) {
            // The texts are copied into strings, so the entries do not depend on how long the
            // reported pointers live. A null becomes an empty string.
            static_cast<ListingLog*>(u)->entries.push_back({line, keyword != nullptr ? keyword : "",
                                                            reason != nullptr ? reason : "",
                                                            warning});
        };
    }
    ListingLog(const ListingLog&) = delete;
};

// A compiled fixture, freed on scope exit.
struct Compiled {
    DescParseState* state = nullptr;
    // As a member, the log is complete before the constructor body starts the compile and is
    // destroyed after the destructor body has freed the state.
    ListingLog log;
    explicit Compiled(const std::string& text,
                      const DscVocabulary* vocabulary = &FixtureVocabulary().table) {
        state = DscCompileBuffer(text.data(), text.size(), vocabulary, &log.listing);
    }
    ~Compiled() { DscFreeParseState(state); }
    Compiled(const Compiled&) = delete;
    // The state is not checked here, so a test whose compile could fail must assert that it is not
    // null first.
    DescImageHeader* header() const { return state->header; }
};

} // namespace zelp::test
