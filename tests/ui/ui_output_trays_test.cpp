// Every output tray the command interface names by a keyword means the same
// tray everywhere a person or a program meets it: the keyword of its stored
// value, the tray's text in English and in Japanese, and the line the job
// carries when a sample offers it.  Generated from the interface's value
// table: every value of OUTBIN has its text checked, every tray of the
// samples' output list is checked against its value's keyword.
#include "tests/ui/ui_fixture.h"
#include "tests/ui/ui_sample_lists.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <utility>

using namespace zelp::ui_test;

namespace ui_output_trays_test {

namespace {

constexpr const char* kOutputList = "ZPD_IDC_PRESET_CHOICE_OUTPUT";
constexpr const char* kOutputCommand = "OUTBIN";
// The installed-option setting of the samples' finisher, the multi-folding
// finisher with the European punch kit: its trays are the ones offered.
constexpr DWORD kSampleFinisherItem = 10099;
constexpr int kFirstOptionalBin = 2;
constexpr int kLastOptionalBin = 10;

struct Words {
    std::string en;
    std::string jp;
};

// What a person reads for each keyword of the output-tray values.
std::map<std::string, Words> KeywordMeanings() {
    std::map<std::string, Words> meanings = {
        {"AUTO", {"Printer Default", "プリンターの設定"}},
        {"FINISHERPROOF", {"Finisher Proof Tray", "フィニッシャープルーフトレイ"}},
        {"FINISHERSHIFT", {"Finisher Shift Tray", "フィニッシャーシフトトレイ"}},
        {"FINISHERBOOKLET", {"Finisher Booklet Tray", "フィニッシャー中とじトレイ"}},
    };
    // The optional mailbox's bins, the printer's output bins 2 to 10, are
    // its trays 1 to 9 (texts the tray names of the device sheet extend).
    for (int n = kFirstOptionalBin; n <= kLastOptionalBin; ++n)
        meanings["OPTIONALOUTPUTBIN" + std::to_string(n)] = {"Tray " + std::to_string(n - 1),
                                                             "トレイ" + std::to_string(n - 1)};
    return meanings;
}

// The samples' trays that have no keyword of their own: the body's face-down
// tray.
struct OwnTray {
    INT stored;
    const char* sent;
    Words words;
};
const OwnTray kOwnTrays[] = {
    {4, "@PJL SET OUTBIN=FACEDOWN<0D0A>", {"Face-down Tray", "フェイスダウントレイ"}},
};

// A value the interface understands but never offers and never takes.
bool NeverOffered(const CommandValueRecord& value) {
    return (value.flags & kCommandValueHidden) != 0 && value.condition == nullptr;
}

bool NamesItem(const ConditionRecord* chain, DWORD item) {
    for (const ConditionRecord* c = chain; c != nullptr; c = c->next)
        if (c->item == item && c->value == 1)
            return true;
    return false;
}

std::string TrayTextId(INT stored) {
    return "IDS_OUTPUTTRAYID_" + std::to_string(stored);
}

class OutputTraysTest : public UiTest {
  protected:
    // The English and Japanese texts of every tray constant.
    std::map<INT, Words> TrayTexts(const std::vector<INT>& stored) {
        std::map<INT, Words> texts;
        EXPECT_NE(UseBuiltModule(u"ZL186RJP.DLL"), nullptr);
        for (INT s : stored)
            texts[s].jp = ConstantText(ctx->resourceDll, TrayTextId(s).c_str());
        EXPECT_NE(UseBuiltModule(u"ZL186RUS.DLL"), nullptr);
        for (INT s : stored)
            texts[s].en = ConstantText(ctx->resourceDll, TrayTextId(s).c_str());
        return texts;
    }
};

TEST_F(OutputTraysTest, EveryValueOfTheOutputCommandReadsAsItsKeyword) {
    const CommandRecord* command = FindCommandRecord(kOutputCommand);
    ASSERT_NE(command, nullptr);
    const std::map<std::string, Words> meanings = KeywordMeanings();
    std::vector<INT> stored;
    for (ULONGLONG v = 0; v < command->values->count; ++v)
        if (!NeverOffered(command->values->values[v]))
            stored.push_back(static_cast<INT>(command->values->values[v].value));
    const std::map<INT, Words> texts = TrayTexts(stored);
    for (ULONGLONG v = 0; v < command->values->count; ++v) {
        const CommandValueRecord& value = command->values->values[v];
        if (NeverOffered(value))
            continue;
        const INT code = static_cast<INT>(value.value);
        SCOPED_TRACE(std::string(value.keyword) + " " + std::to_string(code));
        const auto meaning = meanings.find(value.keyword);
        ASSERT_NE(meaning, meanings.end()) << "a keyword with no words";
        EXPECT_EQ(texts.at(code).en, meaning->second.en);
        EXPECT_EQ(texts.at(code).jp, meaning->second.jp);
    }
}

TEST_F(OutputTraysTest, EveryTrayOfTheSamplesSendsTheKeywordItsWordsMean) {
    const std::map<std::string, Words> meanings = KeywordMeanings();
    const std::regex option(R"re((IDS_OUTPUTTRAYID_(\d+)) (.*))re");
    for (const char* sample : kSampleDescriptions) {
        const std::set<std::string> options = SampleListOptions(sample, kOutputList);
        EXPECT_GE(options.size(), std::size(kOwnTrays)) << sample;
        for (const std::string& line : options) {
            SCOPED_TRACE(std::string(sample) + " " + line);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, option));
            const INT stored = std::stoi(m[2].str());
            const ConstantRecord* constant = StgFindConstantByName(m[1].str().c_str());
            ASSERT_NE(constant, nullptr);
            EXPECT_EQ(constant->second, stored) << "the stored value the option stands for";
            Words words;
            const CommandValueRecord* value = FindCommandValue(kOutputCommand, stored);
            if (value != nullptr && !NeverOffered(*value)) {
                EXPECT_EQ(m[3].str(), "@PJL SET OUTBIN=" + std::string(value->keyword) + "<0D0A>");
                // A unit's tray is offered only with the samples' finisher;
                // the printer's own choice needs no unit.
                if (value->condition != nullptr) {
                    EXPECT_TRUE(NamesItem(value->condition, kSampleFinisherItem))
                        << "a tray the samples' finisher does not have";
                }
                words = meanings.at(value->keyword);
            } else {
                const OwnTray* own = nullptr;
                for (const OwnTray& t : kOwnTrays)
                    own = t.stored == stored ? &t : own;
                ASSERT_NE(own, nullptr) << "a tray with no keyword and no row";
                EXPECT_EQ(m[3].str(), own->sent);
                words = own->words;
            }
            const Words shown = TrayTexts({stored}).at(stored);
            EXPECT_EQ(shown.en, words.en);
            EXPECT_EQ(shown.jp, words.jp);
        }
    }
}

} // namespace

} // namespace ui_output_trays_test
