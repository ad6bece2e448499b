// Arbitrary bytes as a menu template (RT_MENU) as a resource module hands
// it over: the reader takes what the layout gives, stops at the end of the
// bytes with a reason, and never reads past them.
#include "platform/user/menu.h"

#include <cstdio>
#include <cstdlib>

using namespace zelp::platform;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "menu_template: %s\n", what);
    std::abort();
}

// Every item takes at least four bytes of the template (flags and an empty
// text, or flags, id and text), nested no deeper than the limit.
std::size_t Count(const std::vector<MenuItemSpec>& items, int depth) {
    if (depth > kMenuTemplateDepth && !items.empty()) {
        Fail("pop-up menus nested past the limit");
    }
    std::size_t n = items.size();
    for (const MenuItemSpec& item : items) {
        if ((item.flags & MF_END) != 0) {
            Fail("an item keeps its end flag");
        }
        n += Count(item.items, depth + 1);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MenuSpec spec;
    std::string why;
    const bool ok = ReadMenuTemplate(data, size, spec, &why);
    if (!ok && (why.empty() || !spec.items.empty())) {
        Fail("a refusal without a reason, or with items left");
    }
    if (ok && (spec.items.empty() || Count(spec.items, 0) > size / 4)) {
        Fail("more items than the bytes can hold");
    }
    return 0;
}
