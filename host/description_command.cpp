// zelphost description check FILE: compiles a printer description and lists
// every statement the compiler refused or partly ignored, with a summary.
#include "host/description_file.h"
#include "host/host.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

// Walks a list through its next pointers, so the list has to end in null; a null head counts as 0.
// T needs nothing but a next member, which lets one template serve the item, judge, rule and
// command string lists.
template <typename T> unsigned Count(const T* p) {
    unsigned n = 0;
    for (; p != nullptr; p = p->next)
        ++n;
    return n;
}

int DescriptionCheckRun(const HostArgs& args) {
    const std::string& file = args.operands[0];
    DescriptionCheck check;
    std::string why;
    // A true answer can still come with refused statements, which is why the exit code below looks
    // at the listing again. The destructor of check frees the parse state on every return.
    if (!CheckDescription(file, check, why))
        return Fail(why);
    std::fputs(DiagnosticLines(check, file).c_str(), stdout);
    const std::string unclosed = UnclosedText(check);
    const DescParseState* state = check.state;
    const DescImageHeader* h = state->header;
    unsigned groups = 0;
    // A null slot holds no group, so the filled slots are counted and not the length of the array.
    for (const CommandBlock* block : h->commands)
        groups += block != nullptr ? 1 : 0;
    unsigned lists = Count(state->itemLists.head) + Count(state->actionLists.head) +
                     Count(state->transactLists.head) + Count(state->alertActionLists.head) +
                     Count(state->alertLists.head);
    const DscCompileListing& l = check.listing;
    std::printf("%s: %u statements, %u refused, %u notes%s\n", file.c_str(),
                static_cast<unsigned>(l.statements), static_cast<unsigned>(l.refused),
                static_cast<unsigned>(l.warnings),
                unclosed.empty() ? "" : ", 1 error (left open at the end)");
    std::printf("  item nodes %u, judges %u, rule lists %u, exclusive entries %u,\n"
                "  command groups %u, command strings %u, device fonts %u, font cartridges %u\n",
                Count(h->nodeList), Count(state->judges.head), lists, Count(state->exclusives),
                groups, Count(state->commandStrings.head),
                static_cast<unsigned>(h->deviceFontCount),
                static_cast<unsigned>(h->fontCartridgeCount));
    // Notes alone do not fail the check: 40 statements with 0 refused and 3 notes exit with
    // kExitOk, while a single refusal or an unclosed quote gives kExitFailure.
    return l.refused == 0 && unclosed.empty() ? kExitOk : kExitFailure;
}

} // namespace

// DescriptionCheckRun reads operands[0] without testing how many there are, so the operand count
// has to be settled before it is called.
const HostVerb kDescriptionCheckVerb = {
    "description check",
    "FILE",
    1,
    1,
    {},
    "compile a description file and list what it refuses",
    "Compiles the printer description FILE as the driver does and lists every\n"
    "statement the compiler refused (\"refused\") or partly ignored (\"note\"),\n"
    "with its line; the first hundred are shown and the rest counted.  A\n"
    "quote, parenthesis or brace left open at the end of the file is an error\n"
    "at the line where it was opened.  Exits 1 when anything was refused or\n"
    "left open, or when FILE is no printer description at all.",
    DescriptionCheckRun};

} // namespace zelp::host
