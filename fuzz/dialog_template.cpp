// Arbitrary bytes as an in-memory dialog template: the reader takes what
// the layout gives, stops at the end of the bytes with a reason, and never
// reads past them.
#include "platform/user/window_template.h"

#include <cstdio>
#include <cstdlib>

using namespace zelp::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DialogSpec spec;
    std::string why;
    bool ok = ReadDialogTemplate(data, size, spec, &why);
    if (!ok && why.empty()) {
        std::fprintf(stderr, "dialog_template: a refusal without a reason\n");
        std::abort();
    }
    if (ok && spec.items.size() > size / 18) {
        std::fprintf(stderr, "dialog_template: more items than the bytes can hold\n");
        std::abort();
    }
    return 0;
}
