// zelphost description dump NAME: loads the compiled description of a
// printer as a context does (process cache, compiled file or a fresh
// compile) and lists its items, rules and command groups.
#include "context/context_open.h"
#include "description/desc_cache.h"
#include "description/desc_image_dump.h"
#include "host/description_file.h"
#include "host/host.h"
#include "platform/spooler/spooler.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

int DescriptionDumpRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    // On failure the exit code has been set through the pointer and there is no handle to close.
    if (!OpenNamedPrinter(name, &h, &exitCode))
        return exitCode;
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadSettings, kKindGeneral);
    // A context can come back without a description; it then still has to be closed before the
    // failure is reported.
    if (ctx == nullptr || ctx->description == nullptr) {
        if (ctx != nullptr)
            StgCloseContext(ctx);
        // The reason is looked up through the printer handle, so this has to come before
        // ClosePrinter.
        const std::string why = PrinterDescriptionTrouble(h);
        ClosePrinter(h);
        return Fail("cannot load the description of printer \"" + name + "\": " + why);
    }
    // Read after the context is opened, because opening it is what loads the description.
    const DscLoadCounters counters = DscGetLoadCounters();
    // A cache hit outranks a file load when both counters are set; with neither set, the
    // description was compiled afresh.
    std::printf("source: %s\n", counters.cacheHits   ? "process cache"
                                : counters.fileLoads ? "compiled file"
                                                     : "fresh compile");
    std::printf("size: %u bytes\n", static_cast<unsigned>(DscImageByteSize(ctx->description)));
    std::fputs(DscDumpImage(ctx->description).c_str(), stdout);
    // The size and the dump both read ctx->description, so the context is closed after them, and
    // the printer last.
    StgCloseContext(ctx);
    ClosePrinter(h);
    return kExitOk;
}

} // namespace

const HostVerb kDescriptionDumpVerb = {
    "description dump",
    "NAME",
    1,
    1,
    {},
    "list the compiled description of a printer",
    "Loads the compiled description of printer NAME as a settings context does\n"
    "(process cache, the compiled file beside the description, or a fresh\n"
    "compile) and lists its items, options, rules and command groups.",
    DescriptionDumpRun};

} // namespace zelp::host
