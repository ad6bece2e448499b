// zelphost description check FILE: compiles a printer description and lists
// every statement the compiler refused or partly ignored, with a summary.
#include "description/desc_compile.h"
#include "host/host.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace zelp::host {
namespace {

struct ListingContext {
    const std::string* file;
};

void PrintEntry(void* user, DWORD line, const char* keyword, const char* reason, bool warning) {
    auto* ctx = static_cast<ListingContext*>(user);
    std::printf("%s:%u: %s *%s: %s\n", ctx->file->c_str(), static_cast<unsigned>(line),
                warning ? "note" : "refused", keyword != nullptr ? keyword : "",
                reason != nullptr ? reason : "");
}

template <typename T> unsigned Count(const T* p) {
    unsigned n = 0;
    for (; p != nullptr; p = p->next)
        ++n;
    return n;
}

} // namespace

int DescriptionCommand(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "check")
        return Fail("usage: description check FILE");
    const std::string& file = args[1];
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail("cannot read " + file);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    ListingContext ctx{&file};
    DscCompileListing listing{};
    listing.report = PrintEntry;
    listing.user = &ctx;
    DescParseState* state = DscCompileBuffer(bytes.data(), bytes.size(), nullptr, &listing);
    if (state == nullptr) {
        std::printf("%s:%u: error: %s\n", file.c_str(), static_cast<unsigned>(listing.failLine),
                    listing.failReason != nullptr ? listing.failReason : "compile failed");
        std::printf("%s: compile failed after %u statements\n", file.c_str(),
                    static_cast<unsigned>(listing.statements));
        return 1;
    }
    const DescImageHeader* h = state->header;
    unsigned groups = 0;
    for (const CommandBlock* block : h->commands)
        groups += block != nullptr ? 1 : 0;
    unsigned lists = Count(state->itemLists.head) + Count(state->actionLists.head) +
                     Count(state->transactLists.head) + Count(state->alertActionLists.head) +
                     Count(state->alertLists.head);
    std::printf("%s: %u statements, %u refused, %u notes\n", file.c_str(),
                static_cast<unsigned>(listing.statements), static_cast<unsigned>(listing.refused),
                static_cast<unsigned>(listing.warnings));
    std::printf("  item nodes %u, judges %u, rule lists %u, exclusive entries %u,\n"
                "  command groups %u, command strings %u, device fonts %u, font cartridges %u\n",
                Count(h->nodeList), Count(state->judges.head), lists, Count(state->exclusives),
                groups, Count(state->commandStrings.head),
                static_cast<unsigned>(h->deviceFontCount),
                static_cast<unsigned>(h->fontCartridgeCount));
    DscFreeParseState(state);
    return listing.refused == 0 ? 0 : 1;
}

} // namespace zelp::host
