// The value of a number item as users give it on the command line, and
// what an item allows, in the same words for every command that sets one.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/item_range.h"
#include "host/refusal_reasons.h"
#include "host/sheet_settings.h"

#include "config/cfg_public_field_ranges.h"
#include "description/desc_image.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "platform/resources/module_resource.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "uicommon/ui_strings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace zelp::host {
namespace {

constexpr int kOptionTextChars = 256;
constexpr std::size_t kListedOptions = 24; // more are summed up as "..."
// A word this long that a setting's name holds names that setting.
constexpr std::size_t kShortestPart = 4;
constexpr std::size_t kListedHolders = 4;
constexpr std::size_t kLongestItemId = 5; // ids run to 10434
constexpr char kCommandPrefix[] = "@PJL SET ";
constexpr char kStringIdPrefix[] = "ID"; // IDS_, IDC_: a string id, or a control's

std::string Unquoted(const char* text) {
    std::string word = text != nullptr ? text : "";
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    return word;
}

bool IsWord(const std::string& word) {
    for (const char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' &&
            c != '+')
            return false;
    return !word.empty();
}

// The option's word as the job says it: the command itself when it is a
// word ("A4", "THICK2"), the value of a command line the job carries
// ("@PJL SET ORIENTATION=LANDSCAPE" and its line end: "LANDSCAPE"); else ""
// and the option goes by its text or symbol instead.
std::string KeywordOf(const char* command) {
    std::string word = Unquoted(command);
    if (word.compare(0, sizeof kCommandPrefix - 1, kCommandPrefix) == 0) {
        const std::size_t eq = word.find('=');
        const std::size_t end = word.find_first_of("<\r\n", eq == std::string::npos ? 0 : eq);
        if (eq == std::string::npos || word.find('@', eq) != std::string::npos)
            return ""; // more than one line: no one word
        word = word.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
        const std::size_t first = word.find_first_not_of(' ');
        word = first == std::string::npos ? "" : word.substr(first);
        word.erase(word.find_last_not_of(' ') + 1);
    }
    return IsWord(word) ? word : "";
}

// The string id of the option's text: a string-id option's own value, a
// control-id option's string; 0 for an option that is a plain value (a
// kind number such as the watermark kind's 1), which names no text.
DWORD OptionTextId(LONG_PTR option, const char* constant) {
    const DWORD id = static_cast<DWORD>(option);
    for (const OptionTextRecord* pair = StgGetOptionTextTable(); pair->option != 0; ++pair)
        if (pair->option == id)
            return pair->stringId;
    return constant != nullptr &&
                   std::strncmp(constant, kStringIdPrefix, sizeof kStringIdPrefix - 1) == 0
               ? id
               : 0;
}

// The option's text as the interface shows it, its accelerator mark gone.
std::string OptionTextOf(SettingContext* ctx, LONG_PTR option, const char* constant) {
    const DWORD id = OptionTextId(option, constant);
    HMODULE module = UiGetLanguageResources(ctx);
    WCHAR text[kOptionTextChars] = {};
    if (id == 0 || module == nullptr ||
        LoadStringW(module, static_cast<UINT>(id), text, kOptionTextChars) <= 0)
        return {};
    std::u16string shown;
    for (const WCHAR* c = text; *c != 0; ++c)
        if (*c != u'&' || c[1] == u'&')
            shown.push_back(*c == u'&' ? *++c : *c);
    return U(shown);
}

const ItemNode* NodeOf(SettingContext* ctx, const ItemRecord* record) {
    return DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
}

bool Same(const std::string& a, const std::string& b) {
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

const char* SymbolNameOf(const ItemRecord* record) {
    const SymbolRecord* symbol = StgFindSymbolById(SymbolOf(*record));
    return symbol != nullptr ? symbol->name : nullptr;
}

// A word no other option of the setting has (as its own word or as the
// word its job sends) keeps it; a shared one names none of them.
void KeepUniqueKeywords(std::vector<WordedOption>& options) {
    for (WordedOption& o : options) {
        if (!o.keyword.empty())
            continue;
        int sharing = 0;
        for (const WordedOption& other : options)
            sharing += Same(other.jobWord, o.jobWord) || Same(other.keyword, o.jobWord);
        if (sharing == 1)
            o.keyword = o.jobWord;
    }
}

} // namespace

std::vector<WordedOption> WordedOptionsOf(SettingContext* ctx, const ItemRecord* record) {
    std::vector<WordedOption> options;
    const ItemNode* node = NodeOf(ctx, record);
    if (node == nullptr)
        return options;
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    for (DscOptionView o = view.options(); o; o = o.next()) {
        WordedOption named;
        named.optionValue = static_cast<LONG_PTR>(o.value());
        named.raw = StgOptionToRaw(ctx, record, named.optionValue);
        named.jobWord = KeywordOf(o.command());
        const ConstantRecord* constant = StgFindConstantByValue(
            static_cast<std::uint32_t>(record->id), static_cast<std::int32_t>(o.value()));
        const char* name = constant != nullptr ? constant->name : nullptr;
        if (name != nullptr)
            named.symbol = name;
        named.keyword = DescriptionOptionWord(ctx, node, name);
        named.text = OptionTextOf(ctx, named.optionValue, name);
        options.push_back(std::move(named));
    }
    KeepUniqueKeywords(options);
    return options;
}

std::vector<NamedOption> OptionsOf(SettingContext* ctx, const ItemRecord* record) {
    const std::vector<WordedOption> worded = WordedOptionsOf(ctx, record);
    return std::vector<NamedOption>(worded.begin(), worded.end());
}

std::string OptionWords(const NamedOption& option) {
    std::string words = !option.keyword.empty() ? option.keyword : option.symbol;
    if (!option.text.empty() && option.text != option.keyword)
        words += (words.empty() ? "\"" : " \"") + option.text + "\"";
    return words;
}

std::string ItemValueWords(SettingContext* ctx, const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (!(StgIsBitType(type) || StgIsIntegerType(type)))
        return {};
    const LONG_PTR raw = StgReadRaw(ctx, record);
    for (const NamedOption& o : OptionsOf(ctx, record))
        if (o.raw == raw)
            return OptionWords(o);
    return {};
}

std::string OptionTyped(const NamedOption& option) {
    return !option.keyword.empty()  ? option.keyword
           : !option.symbol.empty() ? option.symbol
                                    : std::to_string(option.raw);
}

std::string ItemValueTyped(SettingContext* ctx, const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (StgIsBitType(type) || StgIsIntegerType(type)) {
        const LONG_PTR raw = StgReadRaw(ctx, record);
        for (const NamedOption& o : OptionsOf(ctx, record))
            if (o.raw == raw)
                return OptionTyped(o);
    }
    return ItemValueText(ctx, record);
}

std::string SettingItemName(const ItemRecord* record) {
    std::string name = U(record->side != nullptr ? record->side->name : nullptr);
    if (name.empty() && SymbolNameOf(record) != nullptr)
        name = SymbolNameOf(record);
    return name;
}

ItemRecord* FindSettingItem(SettingContext* ctx, const std::string& word) {
    if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos &&
        word.size() <= kLongestItemId) {
        const std::optional<SettingItem> item =
            SettingItemFromNumber(static_cast<DWORD>(std::stoul(word)));
        return item ? StgFindItem(ctx, *item) : nullptr;
    }
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ItemRecord* record = &ctx->items.first[i];
        const std::string own = U(record->side != nullptr ? record->side->name : nullptr);
        const char* symbol = SymbolNameOf(record);
        if (Same(own, word) || (symbol != nullptr && (strcasecmp(symbol, word.c_str()) == 0 ||
                                                      (strncasecmp(symbol, "ZPD_", 4) == 0 &&
                                                       strcasecmp(symbol + 4, word.c_str()) == 0))))
            return record;
    }
    return nullptr;
}

std::string NoSettingItemText(SettingContext* ctx, const std::string& word,
                              const std::string& value) {
    if (const std::string hint = CupsWordHint(ctx, word, ShownBytes(value)); !hint.empty())
        return "no setting item \"" + word + "\": " + hint +
               " ('zelphost options' lists the settings)";
    // An installed option's name (lpadmin -o FinMF=on): set on the printer.
    const std::vector<InstalledOption> installed = InstalledOptions(ctx);
    if (const InstalledOption* option = FindInstalledOption(installed, word))
        return "no setting item \"" + word + "\": " + option->name + " is an installed option (" +
               option->label + ") of the printer, not a setting of a document; " +
               DeviceSetCommand(ctx, *option, ShownBytes(value)) +
               " sets it (an administrator, as the device sheet does)";
    std::vector<std::string> names;
    for (WORD n = 0; n < ctx->items.count; ++n) {
        const ItemRecord* known = &ctx->items.first[n];
        names.push_back(U(known->side != nullptr ? known->side->name : nullptr));
        if (SymbolNameOf(known) != nullptr)
            names.push_back(SymbolNameOf(known));
    }
    std::string near = DidYouMean(word, names);
    // A word a setting's name holds ("staple"): the sheets' settings named so.
    if (near.empty() && word.size() >= kShortestPart) {
        std::string lower = word;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<std::string> holding;
        for (const SheetSetting& s : DocumentSheetSettings(ctx)) {
            std::string name = SettingItemName(s.record);
            std::string folded = name;
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (folded.find(lower) != std::string::npos && holding.size() < kListedHolders)
                holding.push_back(name);
        }
        for (const std::string& name : holding)
            near += (near.empty() ? " (the settings of it: " : ", ") + name;
        if (!near.empty())
            near += ")";
    }
    return "no setting item \"" + ShownBytes(word) + "\"" + near +
           " (give an item id, an item name such as dmCopies or its ZPD_ symbol)";
}

bool IsOptionAllowedNow(SettingContext* ctx, const ItemRecord* record, LONG_PTR raw) {
    return StgIsItemValueAllowed(StgRecordItem(record), raw, ctx) != 0;
}

bool IsExcludedNow(SettingContext* ctx, ItemRecord* record, LONG_PTR raw) {
    const auto id = static_cast<DWORD>(record->id);
    const ItemNode* node = DscFindEffectiveItemNode(ctx, id);
    return node != nullptr &&
           StgCheckItemValue(record, StgRecordItem(record), raw, ctx, node) == kCheckExcluded;
}

namespace {

// What a number item takes; of a list the values allowed now only, when
// nowOnly is set.
std::string AllowedText(SettingContext* ctx, const ItemRecord* record, bool nowOnly) {
    const ItemNode* node = NodeOf(ctx, record);
    if (node != nullptr) {
        const WORD type = DscGetNodeBaseType(node);
        if (type == kDscTypeBoolean)
            return "0 or 1 (off or on)";
        if (type == kDscTypeNumeric) {
            INT minimum = 0;
            INT maximum = 0;
            DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum);
            return "a number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
        }
        std::vector<NamedOption> options = OptionsOf(ctx, record);
        if (nowOnly)
            std::erase_if(options, [&](const NamedOption& o) {
                return !IsOptionAllowedNow(ctx, record, o.raw);
            });
        if (!options.empty()) {
            std::string list;
            for (std::size_t i = 0; i < options.size() && i < kListedOptions; ++i) {
                list += (i == 0 ? "" : ", ") + OptionTyped(options[i]);
            }
            if (options.size() > kListedOptions)
                list += ", ... (" + std::to_string(options.size()) + " in all)";
            return "one of " + list;
        }
    }
    return "a number";
}

} // namespace

std::string ItemAllowedText(SettingContext* ctx, const ItemRecord* record) {
    return AllowedText(ctx, record, false);
}

std::string ItemAllowedNowText(SettingContext* ctx, const ItemRecord* record) {
    return AllowedText(ctx, record, true);
}

namespace {

// The options the word names by their words: its own (unique within the
// setting), else the word their job sends (which several may share).
std::vector<const WordedOption*> NamedByWord(const std::vector<WordedOption>& options,
                                             const std::string& text) {
    std::vector<const WordedOption*> named;
    for (const WordedOption& o : options)
        if (Same(text, o.keyword))
            return {&o};
    for (const WordedOption& o : options)
        if (Same(text, o.jobWord))
            named.push_back(&o);
    return named;
}

// The options' words, "A or B" (quoted when asked: "'A' or 'B'"): those the
// rules keep now when any is.
std::string KeptWords(SettingContext* ctx, const ItemRecord* record,
                      const std::vector<const WordedOption*>& options, bool quoted) {
    std::vector<const WordedOption*> kept;
    for (const WordedOption* o : options)
        if (o->raw == StgReadRaw(ctx, record) ||
            RulesKeep(ctx, const_cast<ItemRecord*>(record), o->raw))
            kept.push_back(o);
    if (kept.empty())
        kept = options;
    const std::string mark = quoted ? "'" : "";
    std::string words;
    for (const WordedOption* o : kept)
        words += (words.empty() ? "" : " or ") + mark +
                 (!o->keyword.empty() ? o->keyword : o->symbol) + mark;
    return words;
}

bool ParseBoolean(const std::string& text, LONG_PTR* value) {
    bool on = false;
    if (!ParseTruthWord(text, &on))
        return false;
    *value = on ? 1 : 0;
    return true;
}

bool ParseNumber(const std::string& text, LONG_PTR* value) {
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || end == nullptr || *end != 0 || errno != 0)
        return false;
    *value = static_cast<LONG_PTR>(n);
    return true;
}

} // namespace

bool ParseItemValue(SettingContext* ctx, const ItemRecord* record, const std::string& name,
                    const std::string& text, LONG_PTR* value, std::string* why) {
    const ItemNode* node = NodeOf(ctx, record);
    if (node != nullptr && DscGetNodeBaseType(node) == kDscTypeBoolean && ParseBoolean(text, value))
        return true;
    // A word first (a word beats a number: "4" is the word of four pages a
    // sheet, not the stored value 4), then the option's text, its string-id
    // symbol, and a stored number last.
    const std::vector<WordedOption> options = WordedOptionsOf(ctx, record);
    const std::vector<const WordedOption*> named = NamedByWord(options, text);
    if (named.size() > 1) {
        const std::string words = KeptWords(ctx, record, named, false);
        *why = "\"" + text + "\" is the job's word of more than one value of " + name + ": give " +
               words;
        return false;
    }
    if (named.size() == 1) {
        *value = named[0]->raw;
        return true;
    }
    for (const WordedOption& o : options) {
        if (Same(text, o.text) || Same(text, o.symbol)) {
            *value = o.raw;
            return true;
        }
    }
    if (ParseNumber(text, value))
        return true;
    // A string-id symbol of the item that its node does not offer.
    const ConstantRecord* constant = StgFindConstantByName(text.c_str());
    if (constant != nullptr && constant->itemId == record->id) {
        *value = StgOptionToRaw(ctx, record, constant->value);
        return true;
    }
    std::vector<std::string> names;
    for (const WordedOption& o : options)
        for (const std::string* name : {&o.keyword, &o.jobWord, &o.symbol, &o.text})
            if (!name->empty())
                names.push_back(*name);
    // A near word is answered with the value's own word: the job's word of
    // several values with those of them the rules keep now.
    const std::string nearest = NearestWord(text, names);
    std::string mean;
    if (!nearest.empty()) {
        const std::vector<const WordedOption*> meant = NamedByWord(options, nearest);
        if (!meant.empty())
            mean = KeptWords(ctx, record, meant, true);
        for (const WordedOption& o : options)
            if (mean.empty() && (Same(nearest, o.text) || Same(nearest, o.symbol)))
                mean = "'" + (!o.keyword.empty() ? o.keyword : o.symbol) + "'";
    }
    *why = "\"" + ShownBytes(text) + "\" is not a value of " + ShownBytes(name) +
           (mean.empty() ? "" : " (did you mean " + mean + "?)") + "; " + ShownBytes(name) +
           " takes " + ItemAllowedText(ctx, record);
    return false;
}

std::string PublicFieldRangeRefusal(SettingContext* ctx, const ItemRecord* record, LONG_PTR value) {
    const auto item = static_cast<DWORD>(record->id);
    StgPublicFieldRange r;
    if (StgIsInPublicFieldRange(ctx, item, value) || !StgGetPublicFieldRange(ctx, item, &r))
        return "";
    std::string text = r.low == r.high ? "only " + std::to_string(r.low)
                                       : "a number from " + std::to_string(r.low) + " to " +
                                             std::to_string(r.high);
    if (r.secondLow <= r.secondHigh)
        text += r.secondLow == r.secondHigh ? " or " + std::to_string(r.secondLow)
                                            : " or from " + std::to_string(r.secondLow) + " to " +
                                                  std::to_string(r.secondHigh);
    if (r.extraValues)
        text += " or one of the driver's own codes";
    const std::string name = SettingItemName(record);
    return name + " takes " + text;
}

} // namespace zelp::host
