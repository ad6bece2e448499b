// The preset and limitation summaries on each sample printer: every entry
// names a setting of the interface, and every label has a text in both
// languages.
#include "build_paths.h"
#include "context/context_open.h"
#include "description/node_queries.h"
#include "modules/settings_summary.h"
#include "platform/kernel/module.h"
#include "platform/resources/module_resource.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/vocab_lookup.h"
#include "tests/context/context_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace settings_summary_samples_test {

namespace {

struct Sample {
    const char* description;
    const char* name;
    // The settings of the preset summary this printer does not offer: they
    // have no description node and show their stored number.
    std::set<std::string> lacking;
};

class SummarySamplesTest : public ContextTest, public ::testing::WithParamInterface<Sample> {
  protected:
    void SetUp() override {
        description =
            zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/" + GetParam().description);
        ContextTest::SetUp();
        if (HasFatalFailure())
            return;
        ctx = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->description, nullptr);
    }
    void TearDown() override {
        for (HMODULE module : modules)
            FreeLibrary(module);
        if (ctx != nullptr) {
            StgFreeContext(ctx, kCloseFreeNow);
        }
        ContextTest::TearDown();
    }
    // The resource module of a language, loaded from the machine as the
    // interface loads it.
    HMODULE LoadLanguage(const char* module) {
        const std::u16string path = u"C:\\Windows\\Temp\\" + std::u16string(module, module + 12);
        zelp::test::WriteHostFile(
            machine.Host(path.c_str()),
            zelp::test::ReadHostFile(std::string(ZELP_BINARY_DIR) + "/lib/" + module));
        HMODULE loaded = LoadLibraryW(path.c_str());
        modules.push_back(loaded);
        return loaded;
    }
    // The item a gate or value names; null when it names none.
    const ItemRecord* ItemOf(WORD reference) {
        if ((reference & kSummaryItemRef) != 0) {
            const std::optional<SettingItem> item =
                SettingItemFromNumber(reference & ~kSummaryItemRef);
            return item ? StgFindItem(ctx, *item) : nullptr;
        }
        const std::optional<Symbol> symbol = SymbolFromNumber(reference);
        return StgFindSymbolById(symbol) != nullptr ? StgFindItemBySymbol(ctx, symbol) : nullptr;
    }

    SettingContext* ctx = nullptr;
    std::vector<HMODULE> modules;
};

constexpr WORD kSummaries[][2] = {{1007, kFmPresetSummaryControl}, {4032, kFmLimitSummaryControl}};

const SummaryList* ListOf(WORD control) {
    ControlRecord record{};
    record.controlId = control;
    return FmGetSummaryList(&record);
}

TEST_P(SummarySamplesTest, EveryEntryNamesASettingOfTheInterface) {
    for (const auto& [page, control] : kSummaries) {
        const SummaryList* list = ListOf(control);
        ASSERT_NE(list, nullptr) << control;
        for (WORD i = 0; i < list->count; ++i) {
            const SummaryEntry& e = list->entries[i];
            for (const WORD reference : {e.gate, e.value}) {
                if (reference != 0) {
                    EXPECT_NE(ItemOf(reference), nullptr)
                        << GetParam().name << ": entry " << i << " of " << control << " (label "
                        << e.label << ") names " << reference;
                }
            }
        }
    }
}

TEST_P(SummarySamplesTest, EveryLabelHasATextInBothLanguages) {
    for (const char* name : {"ZL186RUS.DLL", "ZL186RJP.DLL"}) {
        const HMODULE module = LoadLanguage(name);
        ASSERT_NE(module, nullptr) << name;
        for (const auto& [page, control] : kSummaries) {
            const SummaryList* list = ListOf(control);
            ASSERT_NE(list, nullptr);
            for (WORD i = 0; i < list->count; ++i) {
                WCHAR text[kTextBufferChars] = {};
                LoadStringW(module, list->entries[i].label, text, kTextBufferChars);
                EXPECT_NE(text[0], 0)
                    << name << ": label " << list->entries[i].label << " of " << control;
            }
        }
    }
}

// Every setting the preset summary names has a description node on the
// printer that offers it, so that its line shows the setting's text and
// not its stored number; the settings a printer does not offer are listed.
TEST_P(SummarySamplesTest, EverySettingOfThePresetSummaryIsOffered) {
    const SummaryList* list = ListOf(kFmPresetSummaryControl);
    ASSERT_NE(list, nullptr);
    std::set<std::string> lacking;
    for (WORD i = 0; i < list->count; ++i) {
        for (const WORD reference : {list->entries[i].gate, list->entries[i].value}) {
            const ItemRecord* item = reference != 0 ? ItemOf(reference) : nullptr;
            if (item == nullptr || DscFindEffectiveItemNode(ctx, item->id) != nullptr) {
                continue;
            }
            const SymbolRecord* s = StgFindSymbolById(SymbolOf(*item));
            lacking.insert(s != nullptr && s->name != nullptr ? s->name : std::to_string(item->id));
        }
    }
    EXPECT_EQ(lacking, GetParam().lacking) << GetParam().name;
}

// Settings of the summary that no printer describes: the header, footer
// and anti-copy font names (texts, shown as they are) and the anti-copy
// pattern's masking pictures; the zoom is the described horizontal zoom.
// (The stamp's switches, text and face are described: the job tells them.)
const std::set<std::string> kNeverDescribed = {
    "ZPD_CopyProtectFontName",
    "ZPD_HFFontName",
    "ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_TILING",
};

std::set<std::string> With(std::set<std::string> more) {
    more.insert(kNeverDescribed.begin(), kNeverDescribed.end());
    return more;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SummarySamplesTest,
    ::testing::Values(Sample{"data/sample/ZLP186.ZPD", "Mono", With({})},
                      Sample{"data/sample-color/ZLP186C.ZPD", "Colour", With({})}),
    [](const ::testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

} // namespace

} // namespace settings_summary_samples_test
