// The value of a number item as users give it on the command line, and
// what an item allows, in the same words for every command that sets one.
#include "host/host.h"

#include "description/desc_image.h"
#include "description/node_queries.h"
#include "platform/resources/module_resource.h"
#include "settings/item_access.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_strings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace zelp::host {
namespace {

constexpr int kOptionTextChars = 256;
constexpr std::size_t kListedOptions = 24; // more are summed up as "..."

// One option of the item's node as users name it.
struct NamedOption {
    LONG_PTR optionValue; // the option's constant value, mapped to the stored value on use
    std::string keyword;  // the description's word for it ("A4"), or ""
    std::string symbol;   // its string-id symbol ("IDS_PAPERSIZE_9"), or ""
    std::string text;     // the option's text in the interface's language, or ""
};

std::string Unquoted(const char* text) {
    std::string word = text != nullptr ? text : "";
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    return word;
}

// The option's command as a word a user types ("A4", "THICK2"); a command
// that is printer language ("@PJL SET RESOLUTION=300" and its line end)
// names nothing, and the option goes by its symbol or text instead.
std::string KeywordOf(const char* command) {
    const std::string word = Unquoted(command);
    for (const char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' &&
            c != '+')
            return "";
    return word;
}

const ItemNode* NodeOf(SettingContext* ctx, const ItemRecord* record) {
    return DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
}

WORD NodeType(const ItemNode* node) {
    return static_cast<WORD>(DscGetNodeTypeWord(node) & ~kDscTypeFlagBits);
}

std::vector<NamedOption> OptionsOf(SettingContext* ctx, const ItemRecord* record) {
    std::vector<NamedOption> options;
    const ItemNode* node = NodeOf(ctx, record);
    if (node == nullptr)
        return options;
    const DscNodeView view{reinterpret_cast<const BYTE*>(node)};
    HMODULE module = UiGetLanguageResources(ctx);
    for (DscOptionView o = view.options(); o; o = o.next()) {
        NamedOption named;
        named.optionValue = static_cast<LONG_PTR>(o.value());
        named.keyword = KeywordOf(o.command());
        const ConstantRecord* constant = StgFindConstantByValue(
            static_cast<std::uint32_t>(record->id), static_cast<std::int32_t>(o.value()));
        if (constant != nullptr && constant->name != nullptr)
            named.symbol = constant->name;
        WCHAR text[kOptionTextChars] = {};
        if (module != nullptr &&
            LoadStringW(module, static_cast<UINT>(o.value()), text, kOptionTextChars) > 0)
            named.text = U(text);
        options.push_back(std::move(named));
    }
    return options;
}

bool Same(const std::string& a, const std::string& b) {
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

std::string ItemAllowedText(SettingContext* ctx, const ItemRecord* record) {
    const ItemNode* node = NodeOf(ctx, record);
    if (node != nullptr) {
        const WORD type = NodeType(node);
        if (type == kDscTypeBoolean)
            return "0 or 1 (off or on)";
        if (type == kDscTypeNumeric) {
            INT minimum = 0;
            INT maximum = 0;
            DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum);
            return "a number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
        }
        const std::vector<NamedOption> options = OptionsOf(ctx, record);
        if (!options.empty()) {
            std::string list;
            for (std::size_t i = 0; i < options.size() && i < kListedOptions; ++i) {
                const NamedOption& o = options[i];
                list +=
                    (i == 0 ? "" : ", ") + (!o.keyword.empty()  ? o.keyword
                                            : !o.symbol.empty() ? o.symbol
                                                                : std::to_string(o.optionValue));
            }
            if (options.size() > kListedOptions)
                list += ", ... (" + std::to_string(options.size()) + " in all)";
            return "one of " + list;
        }
    }
    return "a number";
}

bool ParseItemValue(SettingContext* ctx, const ItemRecord* record, const std::string& name,
                    const std::string& text, LONG_PTR* value, std::string* why) {
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 0);
    if (!text.empty() && end != nullptr && *end == 0 && errno == 0) {
        *value = static_cast<LONG_PTR>(n);
        return true;
    }
    const ItemNode* node = NodeOf(ctx, record);
    if (node != nullptr && NodeType(node) == kDscTypeBoolean) {
        for (const char* on : {"on", "true", "yes"})
            if (Same(text, on)) {
                *value = 1;
                return true;
            }
        for (const char* off : {"off", "false", "no"})
            if (Same(text, off)) {
                *value = 0;
                return true;
            }
    }
    // The option's keyword, its text, then its string-id symbol.
    const std::vector<NamedOption> options = OptionsOf(ctx, record);
    for (const NamedOption& o : options) {
        if (Same(text, o.keyword) || Same(text, o.text) || Same(text, o.symbol)) {
            *value = StgOptionToRaw(ctx, record, o.optionValue);
            return true;
        }
    }
    // A string-id symbol of the item that its node does not offer.
    const ConstantRecord* constant = StgFindConstantByName(text.c_str());
    if (constant != nullptr && constant->itemId == record->id) {
        *value = StgOptionToRaw(ctx, record, constant->value);
        return true;
    }
    std::vector<std::string> names;
    for (const NamedOption& o : options)
        for (const std::string* name : {&o.keyword, &o.symbol})
            if (!name->empty())
                names.push_back(*name);
    *why = "\"" + text + "\" is not a value of " + name + DidYouMean(text, names) + "; " + name +
           " takes " + ItemAllowedText(ctx, record);
    return false;
}

} // namespace zelp::host
