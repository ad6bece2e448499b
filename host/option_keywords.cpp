// The words a printer's description gives the options of its settings: the
// word after the option's constant in an option statement
// ("*ZPD_IDC_EDIT_CHOICE_NUP_TYPE IDB_NUPTYPE_3 UP2T: ..."), unique within
// the setting, which the compiled description does not keep.  Read once per
// process from the description text of the printer, through the platform.
#include "host/host.h"
#include "host/host_shell.h"

#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "description/desc_tokenizer.h"
#include "description/node_queries.h"
#include "settings/library_memory.h"
#include "settings/setting_context.h"
#include "settings/vocab_lookup.h"

#include <cstring>
#include <map>
#include <string>

namespace zelp::host {
namespace {

// Node name -> option constant -> word, and an Identity node's target.
struct DescriptionWords {
    std::map<std::string, std::map<std::string, std::string>> words;
    std::map<std::string, std::string> identities;
};

std::string Text(const DscTextBuffer& buffer) {
    return buffer.text != nullptr ? std::string(buffer.text, buffer.length) : std::string();
}

// "Identity *ZPD_X" -> "ZPD_X".
std::string IdentityTarget(const std::string& value) {
    constexpr char kIdentity[] = "Identity";
    std::size_t at = value.find(kIdentity);
    if (at == std::string::npos)
        return {};
    at = value.find('*', at);
    if (at == std::string::npos)
        return {};
    const std::size_t end = value.find_first_of(" \t\r\n", at);
    return value.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

void Read(const char16_t* path, DescriptionWords& out) {
    DescReader* reader = DscOpenReader(path);
    StatementText* statement = reader != nullptr ? DscCreateStatementText() : nullptr;
    std::string open;
    for (int rc = kDscStatementOk; statement != nullptr;) {
        rc = DscReadStatement(statement, reader);
        if (rc == kDscEndOfFile || rc == kDscNoMemory)
            break;
        if (rc != kDscStatementOk)
            continue;
        const std::string keyword = Text(statement->keyword);
        if (keyword == "OpenUI") {
            open = Text(statement->option);
            if (!open.empty() && open[0] == '*')
                open.erase(0, 1);
            const std::string target = IdentityTarget(Text(statement->value));
            if (!target.empty())
                out.identities[open] = target;
        } else if (keyword == "CloseUI") {
            open.clear();
        } else if (keyword == open && statement->option.length != 0 &&
                   statement->translation.length != 0) {
            out.words[open].emplace(Text(statement->option), Text(statement->translation));
        }
    }
    if (statement != nullptr)
        DscFreeStatementText(statement);
    if (reader != nullptr)
        DscCloseReader(reader);
}

// The printer's words, read on first use (a process serves one machine).
const DescriptionWords& WordsOf(SettingContext* ctx) {
    static std::map<std::u16string, DescriptionWords> read;
    WCHAR* dataFile = DscGetDataFileName(ctx->printer);
    const std::u16string path = dataFile != nullptr ? dataFile : u"";
    DscFreeMemory(dataFile);
    auto [at, added] = read.try_emplace(path);
    if (added && !path.empty())
        Read(path.c_str(), at->second);
    return at->second;
}

} // namespace

std::string DescriptionOptionWord(SettingContext* ctx, const ItemNode* node, const char* constant) {
    if (node == nullptr || constant == nullptr)
        return {};
    const SymbolRecord* symbol =
        StgFindSymbolById(DscNodeView{reinterpret_cast<const BYTE*>(node)}.symbol());
    if (symbol == nullptr || symbol->name == nullptr)
        return {};
    const DescriptionWords& all = WordsOf(ctx);
    std::string name = symbol->name;
    // An Identity node offers its target's options, under the target's words.
    for (int hops = 0; hops < 4; ++hops) {
        const auto words = all.words.find(name);
        if (words != all.words.end()) {
            const auto word = words->second.find(constant);
            return word != words->second.end() ? word->second : std::string();
        }
        const auto target = all.identities.find(name);
        if (target == all.identities.end())
            return {};
        name = target->second;
    }
    return {};
}

} // namespace zelp::host
