// zelphost devcaps NAME CAP: answers a device capability of a printer as an
// application's DrvDeviceCapabilities call gets it: a context of the
// capability kind, the printer's settings merged as for a call without a
// device mode, then the settings library's lists (papers with their names
// and sizes, bins with their names, resolutions) or the paper extents from
// the context template.
#include "host/host.h"

#include "platform/spooler.h"
#include "settings/context_open.h"
#include "settings/context_template.h"
#include "settings/device_caps.h"
#include "settings/devmode_merge.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace zelp::host {
namespace {

// The merge flags of the capability road.
constexpr DWORD kCapsMergeFlags = 0x01000008;

enum class Cap { Papers, Bins, Resolutions, Extents };

struct CapName {
    const char* word;
    Cap cap;
};
// The words of CAP: the host's own and the capability names they answer.
constexpr CapName kCapNames[] = {
    {"papers", Cap::Papers},
    {"DC_PAPERS", Cap::Papers},
    {"DC_PAPERNAMES", Cap::Papers},
    {"DC_PAPERSIZE", Cap::Papers},
    {"bins", Cap::Bins},
    {"DC_BINS", Cap::Bins},
    {"DC_BINNAMES", Cap::Bins},
    {"resolutions", Cap::Resolutions},
    {"DC_ENUMRESOLUTIONS", Cap::Resolutions},
    {"extents", Cap::Extents},
    {"DC_MINEXTENT", Cap::Extents},
    {"DC_MAXEXTENT", Cap::Extents},
};

// The option constant that stands for a public code of the item, as a
// hint beside a name the resource strings leave empty.
std::string ConstantFor(DWORD item, WORD code) {
    for (const auto& half : StgGetConstantTable().halves) {
        for (WORD i = 0; i < half.count; ++i) {
            const ConstantRecord& c = half.first[i];
            if (c.itemId == item && c.hasSecond != 0 && c.second == code && c.name != nullptr)
                return c.name;
        }
    }
    return "-";
}

std::string Name(const std::vector<WCHAR>& names, INT n, INT length) {
    const WCHAR* entry = names.data() + static_cast<std::size_t>(n) * length;
    std::u16string text(entry, entry + length);
    text.resize(text.find(u'\0') == std::u16string::npos ? text.size() : text.find(u'\0'));
    return "\"" + U(text) + "\"";
}

int ShowPapers(SettingContext* ctx) {
    const INT count = StgGetPaperIds(ctx, nullptr, kCapsPaperItem);
    const INT named = StgGetPaperNames(ctx, nullptr, kCapsPaperNameChars, kCapsPaperItem);
    const INT sized = StgGetPaperSizes(ctx, nullptr, kCapsPaperItem);
    if (count <= 0 || named != count || sized != count) {
        std::printf("papers: none (DC_PAPERS %d, DC_PAPERNAMES %d, DC_PAPERSIZE %d)\n", count,
                    named, sized);
        return kExitOk;
    }
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * kCapsPaperNameChars);
    std::vector<INT> sizes(2 * static_cast<std::size_t>(count));
    StgGetPaperIds(ctx, ids.data(), kCapsPaperItem);
    StgGetPaperNames(ctx, names.data(), kCapsPaperNameChars, kCapsPaperItem);
    StgGetPaperSizes(ctx, sizes.data(), kCapsPaperItem);
    std::printf("papers: %d (id, width x length in 0.1 mm, name, option constant)\n", count);
    for (INT n = 0; n < count; ++n)
        std::printf("  %5u  %5d x %-5d  %-20s %s\n", ids[n], sizes[2 * n], sizes[2 * n + 1],
                    Name(names, n, kCapsPaperNameChars).c_str(),
                    ConstantFor(kCapsPaperItem, ids[n]).c_str());
    return kExitOk;
}

int ShowBins(SettingContext* ctx) {
    const INT count = StgGetBins(ctx, nullptr, kCapsSourceItem);
    const INT named = StgGetBinNames(ctx, nullptr, kCapsBinNameChars, kCapsSourceItem);
    if (count <= 0 || named != count) {
        std::printf("bins: none (DC_BINS %d, DC_BINNAMES %d)\n", count, named);
        return kExitOk;
    }
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * kCapsBinNameChars);
    StgGetBins(ctx, ids.data(), kCapsSourceItem);
    StgGetBinNames(ctx, names.data(), kCapsBinNameChars, kCapsSourceItem);
    std::printf("bins: %d (id, name, option constant)\n", count);
    for (INT n = 0; n < count; ++n)
        std::printf("  %5u  %-20s %s\n", ids[n], Name(names, n, kCapsBinNameChars).c_str(),
                    ConstantFor(kCapsSourceItem, ids[n]).c_str());
    return kExitOk;
}

int ShowResolutions(SettingContext* ctx) {
    const INT count = StgGetResolutions(ctx, nullptr);
    std::vector<INT> pairs(2 * static_cast<std::size_t>(count > 0 ? count : 0));
    StgGetResolutions(ctx, pairs.data());
    std::printf("resolutions: %d (x by y dpi)\n", count);
    for (INT n = 0; n < count; ++n)
        std::printf("  %5d x %d\n", pairs[2 * n], pairs[2 * n + 1]);
    return kExitOk;
}

int ShowExtents() {
    SettingContext* tmpl = StgGetContextTemplate();
    if (tmpl == nullptr)
        return Fail("cannot make the context template (out of memory)");
    WORD low[2] = {};
    WORD high[2] = {};
    const DWORD minimum = StgGetPaperExtent(tmpl, low, kCapsMinExtent);
    const DWORD maximum = StgGetPaperExtent(tmpl, high, kCapsMaxExtent);
    std::printf("extents (width x length in 0.1 mm):\n");
    std::printf("  minimum  %5u x %-5u (0x%08X)\n", low[0], low[1], minimum);
    std::printf("  maximum  %5u x %-5u (0x%08X)\n", high[0], high[1], maximum);
    return kExitOk;
}

int DevcapsRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const std::string& word = args.operands[1];
    const CapName* chosen = nullptr;
    for (const CapName& c : kCapNames) {
        if (strcasecmp(c.word, word.c_str()) == 0)
            chosen = &c;
    }
    if (chosen == nullptr)
        return UsageError(*args.verb, "unknown capability \"" + word +
                                          "\" (papers, bins, resolutions or extents)");
    int exitCode = kExitOk;
    HANDLE h = nullptr;
    if (!OpenNamedPrinter(name, &h, &exitCode))
        return exitCode;
    if (chosen->cap == Cap::Extents) {
        // Answered from the template alone, without the printer's settings.
        ClosePrinter(h);
        return ShowExtents();
    }
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadFull, kKindDeviceCaps);
    if (ctx == nullptr || ctx->settings == nullptr) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return Fail("cannot open the settings of printer \"" + name + "\"");
    }
    if (!StgMergeDevmode(ctx, nullptr, 0, kCapsMergeFlags)) {
        StgFreeContext(ctx, kCloseFreeNow);
        ClosePrinter(h);
        return Fail("cannot merge the settings of printer \"" + name + "\" (out of memory)");
    }
    switch (chosen->cap) {
    case Cap::Papers:
        exitCode = ShowPapers(ctx);
        break;
    case Cap::Bins:
        exitCode = ShowBins(ctx);
        break;
    default:
        exitCode = ShowResolutions(ctx);
        break;
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return exitCode;
}

} // namespace

const HostVerb kDevcapsVerb = {
    "devcaps",
    "NAME CAP",
    2,
    2,
    {},
    "answer a device capability of a printer",
    "Answers capability CAP of printer NAME as the driver's device-capabilities\n"
    "entry does for an application that passes no device mode:\n"
    "  papers       the papers the rules allow: public id, size in 0.1 mm and\n"
    "               name (DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES)\n"
    "  bins         the paper sources: public bin id and name (DC_BINS,\n"
    "               DC_BINNAMES)\n"
    "  resolutions  the resolutions as x by y dpi (DC_ENUMRESOLUTIONS)\n"
    "  extents      the smallest and largest custom paper (DC_MINEXTENT,\n"
    "               DC_MAXEXTENT), from the driver's model limits\n"
    "The DC_ names are accepted for CAP as well.  Names come from the\n"
    "interface's resource strings; the option constant of each entry is shown\n"
    "beside it.",
    DevcapsRun};

} // namespace zelp::host
