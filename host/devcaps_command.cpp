// zelphost devcaps NAME CAP: answers a device capability of a printer as an
// application gets it, through DeviceCapabilitiesW and so the printer's
// driver: a group (papers with their names and sizes, bins with their
// names, resolutions, the custom-paper extents) or any single DC_ index.
#include "host/host.h"
#include "host/json_text.h"

#include "config/cfg_devmode_merge.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/context_template.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "uicommon/ui_device_caps.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace zelp::host {
namespace {

// Each value has its own Show function. The switch in DevcapsRun reaches Resolutions through its
// default, so a value added here without a case there would show resolutions.
enum class Cap { Papers, Bins, Resolutions, Extents };

// Several words may lead to one group, as papers, DC_PAPERS, DC_PAPERNAMES and DC_PAPERSIZE do.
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
    // Searches the halves in order and returns the first match. Records without a second code are
    // passed over, so their second field is not taken for a real code. A record without a name is
    // skipped too, because a std::string cannot be built from null. With no match the answer is
    // "-", which keeps the column filled.
    for (const auto& half : StgGetConstantTable().halves) {
        for (WORD i = 0; i < half.count; ++i) {
            const ConstantRecord& c = half.first[i];
            if (c.itemId == item && c.hasSecond != 0 && c.second == code && c.name != nullptr)
                return c.name;
        }
    }
    return "-";
}

// Names lie in slots of a fixed length, one after another: with length 24, entry 2 starts at
// character 48. A name that fills its slot has no terminator, so the text is bounded by the slot
// first and then cut at the first NUL, if there is one. The quotes make an empty name visible.
std::string Name(const std::vector<WCHAR>& names, INT n, INT length) {
    const WCHAR* entry = names.data() + static_cast<std::size_t>(n) * length;
    std::u16string text(entry, entry + length);
    text.resize(text.find(u'\0') == std::u16string::npos ? text.size() : text.find(u'\0'));
    return "\"" + U(text) + "\"";
}

// A name as Name quotes it, without its quotes.
std::string Unquoted(const std::string& quoted) {
    // The two-character text of an empty name gives an empty string, and anything shorter than two
    // characters is returned as it came.
    return quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : quoted;
}

// The answer of a capability as one JSON object: its name, the count the
// driver answered and the entries, one a line.
int PrintCapJson(const std::string& capability, INT count,
                 const std::vector<std::string>& entries) {
    // The answer and the number of entries are separate things: a failed query can answer -1 with
    // no entries, and a plain value has none either. The entries go in raw, so callers must pass
    // text that is already JSON.
    std::printf("%s\n", JsonObject()
                            .Text("capability", capability)
                            .Number("answer", count)
                            .Raw("entries", JsonArray(entries, 2, true))
                            .str()
                            .c_str());
    return kExitOk;
}

// Capabilities as an application asks for them: DeviceCapabilitiesW of the
// printer, which its driver answers.
struct Caps {
    std::u16string device;
    // Without an output buffer a list capability answers its number of entries; with one it also
    // fills them in. The call takes no buffer length, so a caller has to size the buffer from the
    // first answer and from the entry type of the index.
    INT Ask(WORD index, void* output = nullptr) const {
        return DeviceCapabilitiesW(device.c_str(), nullptr, index, static_cast<LPWSTR>(output),
                                   nullptr);
    }
};

// Asks each capability twice, first for the count and then for the entries, and joins the three
// lists by position into one row a paper.
int ShowPapers(const Caps& caps, bool json) {
    const INT count = caps.Ask(DC_PAPERS);
    const INT named = caps.Ask(DC_PAPERNAMES);
    const INT sized = caps.Ask(DC_PAPERSIZE);
    // The lists are read in parallel, so differing counts would pair an id with another paper's
    // name or size, or read past the shorter list. Nothing is listed then; the text form shows the
    // three answers, and the JSON form reports 0. This still exits with kExitOk.
    if (count <= 0 || named != count || sized != count) {
        if (json)
            return PrintCapJson("papers", 0, {});
        std::printf("papers: none (DC_PAPERS %d, DC_PAPERNAMES %d, DC_PAPERSIZE %d)\n", count,
                    named, sized);
        return kExitOk;
    }
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * kCapsPaperNameChars);
    // A size is a pair of INT, width then length, so paper 3 has its width at index 6 and its
    // length at index 7.
    std::vector<INT> sizes(2 * static_cast<std::size_t>(count));
    caps.Ask(DC_PAPERS, ids.data());
    caps.Ask(DC_PAPERNAMES, names.data());
    caps.Ask(DC_PAPERSIZE, sizes.data());
    if (json) {
        std::vector<std::string> entries;
        for (INT n = 0; n < count; ++n)
            entries.push_back(JsonObject()
                                  .Number("id", ids[n])
                                  .Number("width", sizes[2 * n])
                                  .Number("length", sizes[2 * n + 1])
                                  .Text("name", Unquoted(Name(names, n, kCapsPaperNameChars)))
                                  .Text("constant", ConstantFor(ItemId(kCapsPaperItem), ids[n]))
                                  .str());
        return PrintCapJson("papers", count, entries);
    }
    std::printf("papers: %d (id, width x length in 0.1 mm, name, option constant)\n", count);
    for (INT n = 0; n < count; ++n)
        std::printf("  %5u  %5d x %-5d  %-20s %s\n", ids[n], sizes[2 * n], sizes[2 * n + 1],
                    Name(names, n, kCapsPaperNameChars).c_str(),
                    ConstantFor(ItemId(kCapsPaperItem), ids[n]).c_str());
    return kExitOk;
}

// Works as ShowPapers does, with two lists in place of three. The constants are looked up under
// the paper source item, because the same number may stand for something else under another item.
int ShowBins(const Caps& caps, bool json) {
    const INT count = caps.Ask(DC_BINS);
    const INT named = caps.Ask(DC_BINNAMES);
    // No bins, a failed query and lists of unequal length all end here, since ids and names are
    // matched by position.
    if (count <= 0 || named != count) {
        if (json)
            return PrintCapJson("bins", 0, {});
        std::printf("bins: none (DC_BINS %d, DC_BINNAMES %d)\n", count, named);
        return kExitOk;
    }
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    std::vector<WCHAR> names(static_cast<std::size_t>(count) * kCapsBinNameChars);
    caps.Ask(DC_BINS, ids.data());
    caps.Ask(DC_BINNAMES, names.data());
    if (json) {
        std::vector<std::string> entries;
        for (INT n = 0; n < count; ++n)
            entries.push_back(JsonObject()
                                  .Number("id", ids[n])
                                  .Text("name", Unquoted(Name(names, n, kCapsBinNameChars)))
                                  .Text("constant", ConstantFor(ItemId(kCapsSourceItem), ids[n]))
                                  .str());
        return PrintCapJson("bins", count, entries);
    }
    std::printf("bins: %d (id, name, option constant)\n", count);
    for (INT n = 0; n < count; ++n)
        std::printf("  %5u  %-20s %s\n", ids[n], Name(names, n, kCapsBinNameChars).c_str(),
                    ConstantFor(ItemId(kCapsSourceItem), ids[n]).c_str());
    return kExitOk;
}

int ShowResolutions(const Caps& caps, bool json) {
    const INT count = caps.Ask(DC_ENUMRESOLUTIONS);
    // A negative answer must not reach the size computation, where the conversion to size_t would
    // turn it into a huge number.
    std::vector<INT> pairs(2 * static_cast<std::size_t>(count > 0 ? count : 0));
    if (count > 0)
        caps.Ask(DC_ENUMRESOLUTIONS, pairs.data());
    if (json) {
        std::vector<std::string> entries;
        for (INT n = 0; n < count; ++n)
            entries.push_back(
                JsonObject().Number("x", pairs[2 * n]).Number("y", pairs[2 * n + 1]).str());
        // The driver's answer is passed on unchanged, even when it is 0 or negative; the loops
        // then add no entries.
        return PrintCapJson("resolutions", count, entries);
    }
    std::printf("resolutions: %d (x by y dpi)\n", count);
    for (INT n = 0; n < count; ++n)
        std::printf("  %5d x %d\n", pairs[2 * n], pairs[2 * n + 1]);
    return kExitOk;
}

int ShowExtents(const Caps& caps, bool json) {
    // Both pairs start at zero, so an extent that the driver does not write is shown as 0 x 0.
    WORD low[2] = {};
    WORD high[2] = {};
    // Kept unsigned for the hexadecimal column of the text form; an answer of -1 shows there as
    // 0xFFFFFFFF. The JSON form gives only the widths and lengths.
    const auto minimum = static_cast<DWORD>(caps.Ask(DC_MINEXTENT, low));
    const auto maximum = static_cast<DWORD>(caps.Ask(DC_MAXEXTENT, high));
    if (json)
        return PrintCapJson("extents", 2,
                            {JsonObject()
                                 .Text("extent", "minimum")
                                 .Number("width", low[0])
                                 .Number("length", low[1])
                                 .str(),
                             JsonObject()
                                 .Text("extent", "maximum")
                                 .Number("width", high[0])
                                 .Number("length", high[1])
                                 .str()});
    std::printf("extents (width x length in 0.1 mm):\n");
    std::printf("  minimum  %5u x %-5u (0x%08X)\n", low[0], low[1], minimum);
    std::printf("  maximum  %5u x %-5u (0x%08X)\n", high[0], high[1], maximum);
    return kExitOk;
}

// One DC_ index: its answer and, for a list, the entries.
enum class Out { None, Words, Pairs, Dwords, Names24, Names32, Names64 };
// One row for each index: the name typed by the user, the number passed to the driver, and the
// shape of what comes back.
struct Index {
    const char* name;
    WORD index;
    Out out;
};
// Out decides how large a buffer ShowIndex hands over, so it must match what the index writes: too
// small a type would let the driver write past the end. Rows with Out::None are asked without a
// buffer, and just their answer is shown.
constexpr Index kIndexes[] = {
    {"DC_FIELDS", DC_FIELDS, Out::None},
    {"DC_PAPERS", DC_PAPERS, Out::Words},
    {"DC_PAPERSIZE", DC_PAPERSIZE, Out::Pairs},
    {"DC_MINEXTENT", DC_MINEXTENT, Out::None},
    {"DC_MAXEXTENT", DC_MAXEXTENT, Out::None},
    {"DC_BINS", DC_BINS, Out::Words},
    {"DC_DUPLEX", DC_DUPLEX, Out::None},
    {"DC_SIZE", DC_SIZE, Out::None},
    {"DC_EXTRA", DC_EXTRA, Out::None},
    {"DC_VERSION", DC_VERSION, Out::None},
    {"DC_DRIVER", DC_DRIVER, Out::None},
    {"DC_BINNAMES", DC_BINNAMES, Out::Names24},
    {"DC_ENUMRESOLUTIONS", DC_ENUMRESOLUTIONS, Out::Pairs},
    {"DC_FILEDEPENDENCIES", DC_FILEDEPENDENCIES, Out::None},
    {"DC_TRUETYPE", DC_TRUETYPE, Out::None},
    {"DC_PAPERNAMES", DC_PAPERNAMES, Out::Names64},
    {"DC_ORIENTATION", DC_ORIENTATION, Out::None},
    {"DC_COPIES", DC_COPIES, Out::None},
    {"DC_BINADJUST", DC_BINADJUST, Out::None},
    {"DC_EMF_COMPLIANT", DC_EMF_COMPLIANT, Out::None},
    {"DC_DATATYPE_PRODUCED", DC_DATATYPE_PRODUCED, Out::None},
    {"DC_COLLATE", DC_COLLATE, Out::None},
    {"DC_MANUFACTURER", DC_MANUFACTURER, Out::None},
    {"DC_MODEL", DC_MODEL, Out::None},
    {"DC_PERSONALITY", DC_PERSONALITY, Out::Names32},
    {"DC_PRINTRATE", DC_PRINTRATE, Out::None},
    {"DC_PRINTRATEUNIT", DC_PRINTRATEUNIT, Out::None},
    {"DC_PRINTERMEM", DC_PRINTERMEM, Out::None},
    {"DC_MEDIAREADY", DC_MEDIAREADY, Out::Names64},
    {"DC_STAPLE", DC_STAPLE, Out::None},
    {"DC_PRINTRATEPPM", DC_PRINTRATEPPM, Out::None},
    {"DC_COLORDEVICE", DC_COLORDEVICE, Out::None},
    {"DC_NUP", DC_NUP, Out::Dwords},
};

// The first call has no buffer and its answer is printed in any case. Lists are then fetched by a
// second call into a buffer of the row's entry type, and each entry is put down twice, for the
// text and for the JSON form.
int ShowIndex(const Caps& caps, const Index& index, bool json) {
    const INT count = caps.Ask(index.index);
    // Each entry as the text shows it and as JSON.
    std::vector<std::string> lines, entries;
    // With Out::None the answer is a value and not a length: 999 for DC_COPIES must not become 999
    // entries. A negative answer gives no entries, so the second call is left out as well.
    const auto n = static_cast<std::size_t>(count > 0 && index.out != Out::None ? count : 0);
    switch (index.out) {
    case Out::None:
        break;
    case Out::Words: {
        std::vector<WORD> words(n);
        if (n > 0)
            caps.Ask(index.index, words.data());
        for (WORD w : words) {
            lines.push_back(std::to_string(w));
            entries.push_back(std::to_string(w));
        }
        break;
    }
    case Out::Pairs: {
        // Two INT an entry: a count of 4 reserves 8, and entry 3 is at 6 and 7.
        std::vector<INT> pairs(2 * n);
        if (n > 0)
            caps.Ask(index.index, pairs.data());
        for (std::size_t i = 0; i < n; ++i) {
            lines.push_back(std::to_string(pairs[2 * i]) + " x " +
                            std::to_string(pairs[2 * i + 1]));
            entries.push_back(
                JsonObject().Number("x", pairs[2 * i]).Number("y", pairs[2 * i + 1]).str());
        }
        break;
    }
    case Out::Dwords: {
        std::vector<DWORD> numbers(n);
        if (n > 0)
            caps.Ask(index.index, numbers.data());
        for (DWORD v : numbers) {
            lines.push_back(std::to_string(v));
            entries.push_back(std::to_string(v));
        }
        break;
    }
    default: {
        // The default case serves the three name shapes, which differ only in slot length. Three
        // bin names take 3 x 24 = 72 characters, three paper names 3 x 64 = 192.
        const INT length = index.out == Out::Names24 ? 24 : index.out == Out::Names32 ? 32 : 64;
        std::vector<WCHAR> names(n * static_cast<std::size_t>(length));
        if (n > 0)
            caps.Ask(index.index, names.data());
        for (std::size_t i = 0; i < n; ++i) {
            lines.push_back(Name(names, static_cast<INT>(i), length));
            // Name does no escaping, so its quotes are removed and JsonString quotes the bare name
            // afresh; a quote inside a name would otherwise break the JSON.
            entries.push_back(JsonString(Unquoted(lines.back())));
        }
        break;
    }
    }
    if (json)
        return PrintCapJson(index.name, count, entries);
    std::printf("%s (%u): %d\n", index.name, index.index, count);
    for (const std::string& line : lines)
        std::printf("  %s\n", line.c_str());
    return kExitOk;
}

// The word is settled before the printer is opened, so a mistyped capability gives a usage error
// whatever the printer name is.
int DevcapsRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    const std::string& word = args.operands[1];
    const CapName* chosen = nullptr;
    for (const CapName& c : kCapNames) {
        // Case does not matter, so dc_papers works as well. No word occurs twice within either
        // table, so going on after a match cannot change the choice.
        if (strcasecmp(c.word, word.c_str()) == 0)
            chosen = &c;
    }
    const Index* index = nullptr;
    for (const Index& i : kIndexes) {
        if (strcasecmp(i.name, word.c_str()) == 0)
            index = &i;
    }
    if (chosen == nullptr && index == nullptr)
        return UsageError(*args.verb, "unknown capability \"" + word +
                                          "\" (papers, bins, resolutions, extents or a DC_ name)");
    int exitCode = kExitOk;
    HANDLE h = nullptr;
    if (!OpenNamedPrinter(name, &h, &exitCode))
        return exitCode;
    // The printer is opened only to find out whether the name is good and to get the exit code if
    // it is not; the capability calls below go by name and need no handle.
    ClosePrinter(h);
    const Caps caps{W(name)};
    const bool json = args.Has("--json");
    // DC_PAPERS is in both tables and shows the group, or the bare index with --raw. DC_COPIES is
    // an index alone. The word papers has no index, so --raw changes nothing for it. When chosen
    // is null, the test above guarantees that index is set.
    if (chosen == nullptr || (index != nullptr && args.Has("--raw")))
        return ShowIndex(caps, *index, json);
    switch (chosen->cap) {
    case Cap::Papers:
        return ShowPapers(caps, json);
    case Cap::Bins:
        return ShowBins(caps, json);
    case Cap::Extents:
        return ShowExtents(caps, json);
    // Only Cap::Resolutions is left here; the default also gives the function a return on every
    // path.
    default:
        return ShowResolutions(caps, json);
    }
}

// DevcapsRun asks for --raw by this spelling, so the two have to be changed together.
const HostOption kDevcapsOptions[] = {
    {"--raw", nullptr, "for a DC_ name, its answer and entries alone"},
    kJsonOption,
};

} // namespace

// The help names the four group words of kCapNames, and its range DC_FIELDS to DC_NUP is the first
// and last row of kIndexes; a change to either table has to be carried over here.
const HostVerb kDevcapsVerb = {
    "devcaps",
    "NAME CAP",
    2,
    2,
    kDevcapsOptions,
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
    "Any DC_ name (DC_FIELDS to DC_NUP) answers that index alone, with its\n"
    "entries; the DC_ names of the four groups above show the group unless\n"
    "--raw is given.  Every answer comes from DeviceCapabilitiesW, that is\n"
    "from the printer's driver.  Names come from the\n"
    "interface's resource strings; the option constant of each entry is shown\n"
    "beside it.",
    DevcapsRun};

} // namespace zelp::host
