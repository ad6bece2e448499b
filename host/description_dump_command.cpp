// zelphost description dump NAME: loads the compiled description of a
// printer as a context does (process cache, compiled file or a fresh
// compile) and lists its items, rules and command groups.
#include "description/desc_cache.h"
#include "description/desc_image_dump.h"
#include "host/host.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/context_open.h"

#include <cstdio>
#include <string>

namespace zelp::host {

int DescriptionDumpCommand(const std::vector<std::string>& args) {
    HANDLE h = nullptr;
    int exitCode = 0;
    if (!OpenNamedPrinter(args, "description dump", &h, &exitCode)) {
        return exitCode;
    }
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadSettings, kKindGeneral);
    if (ctx == nullptr || ctx->description == nullptr) {
        if (ctx != nullptr) {
            StgCloseContext(ctx);
        }
        ClosePrinter(h);
        return Fail("printer \"" + args[0] + "\" has no description that compiles");
    }
    const DscLoadCounters counters = DscGetLoadCounters();
    std::printf("source: %s\n", counters.cacheHits   ? "process cache"
                                : counters.fileLoads ? "compiled file"
                                                     : "fresh compile");
    std::printf("size: %u bytes\n", static_cast<unsigned>(DscImageByteSize(ctx->description)));
    std::fputs(DscDumpImage(ctx->description).c_str(), stdout);
    StgCloseContext(ctx);
    ClosePrinter(h);
    return 0;
}

} // namespace zelp::host
