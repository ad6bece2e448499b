// zelphost docprops and zelphost convert: device modes through a printer's
// driver as applications and the spooler get them, DocumentPropertiesW
// without a dialog and DrvConvertDevMode.
#include "host/host.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler_driver.h"
#include "settings/private_devmode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// The bytes before dmFields: the device name, the two versions, dmSize and dmDriverExtra. With 32
// two-byte characters and four WORDs that is 64 + 8 = 72. The code below copies just these to
// learn a device mode's length, and takes a length under 72 for no device mode.
constexpr std::size_t kHeaderBytes = offsetof(DEVMODEW, dmFields);

// Why the bytes of a file are not a whole device mode, after its quoted name.
std::string SizeFault(const std::vector<BYTE>& bytes) {
    // The texts returned here follow a colon in ReadDevmodeBytes, so they start in lower case and
    // carry no full stop. An empty string means that the sizes agree.
    const std::string held = "it holds " + std::to_string(bytes.size()) + " bytes";
    // The cap is on the whole file, so a sound device mode followed by a long tail is refused too,
    // before StgCheckDevmodeSizes looks at it.
    if (bytes.size() > kLargestDevmodeBytes) {
        return held + ", more than any device mode (at most " +
               std::to_string(kLargestDevmodeBytes) + ")";
    }
    const DevmodeSizeCheck check = StgCheckDevmodeSizes(bytes.data(), bytes.size());
    switch (check.fault) {
    case DevmodeSizeFault::None:
        return {};
    case DevmodeSizeFault::HeaderCut:
        return held + "; a device mode needs at least the " + std::to_string(kDevmodeHeaderEnd) +
               " bytes up to dmFields";
    case DevmodeSizeFault::PublicTooSmall:
        return "its dmSize is " + std::to_string(check.publicSize) +
               ", too small for a device mode (at least " + std::to_string(kDevmodeHeaderEnd) + ")";
    // This is a file cut somewhere after its header: with dmSize 220 and dmDriverExtra 1000 in a
    // file of 900 bytes, the text sets the 900 beside both fields and the total they claim.
    case DevmodeSizeFault::ClaimsMore:
        return held + ", but its dmSize " + std::to_string(check.publicSize) +
               " and dmDriverExtra " + std::to_string(check.driverExtra) + " claim " +
               std::to_string(check.claimed);
    }
    return {};
}

} // namespace

// Prints nothing itself: a failure leaves its reason in why, so that a caller can report it in its
// own way. After a failed read bytes keeps its old content, after a size fault it holds the raw
// file, so use it on true alone.
bool ReadDevmodeBytes(const std::string& file, std::vector<BYTE>& bytes, std::string& why) {
    std::string text;
    if (!ReadWholeFile(file, text, why)) {
        return false;
    }
    bytes.assign(text.begin(), text.end());
    const std::string fault = SizeFault(bytes);
    if (!fault.empty()) {
        why = "\"" + file + "\" holds no whole device mode: " + fault;
        return false;
    }
    // A file may be longer than its device mode. Cutting the vector to what StgDevmodeBytes gives
    // keeps such a tail out of the later comparison with the driver's result.
    bytes.resize(StgDevmodeBytes(bytes.data(), bytes.size()));
    return true;
}

// ReadDevmodeBytes for a command: it reports through Fail and stores the exit status. On success
// *exitCode is left alone, which is why the commands set it to kExitOk first.
bool ReadDevmodeFile(const std::string& file, std::vector<BYTE>& bytes, int* exitCode) {
    std::string why;
    if (!ReadDevmodeBytes(file, bytes, why)) {
        *exitCode = Fail(why);
        return false;
    }
    return true;
}

// Takes a length beside the pointer because a driver may fill less than the buffer it got; the
// commands pass the length that the device mode states, not the vector's size.
bool WriteDevmodeFile(const std::string& file, const BYTE* bytes, std::size_t size, int* exitCode) {
    std::string why;
    if (!WriteWholeFile(file, bytes, size, why)) {
        *exitCode = Fail(why);
        return false;
    }
    return true;
}

namespace {

// The length a device mode states for itself, as 220 + 1000 = 1220. At least kHeaderBytes must be
// readable at devmode. The result is not compared with the buffer here; that is left to the
// caller. The header is copied because a byte pointer promises no alignment for a DEVMODEW.
std::size_t Bytes(const BYTE* devmode) {
    DEVMODEW head{};
    std::memcpy(&head, devmode, kHeaderBytes);
    return std::size_t{head.dmSize} + head.dmDriverExtra;
}

struct ModeWord {
    const char* word;
    DWORD bit;
};
// The Windows headers give some bits two names: copy and out are both 2, in and modify are both 8.
// Such a pair sets the same bit, and "in|out" gives 8 + 2 = 0xA.
constexpr ModeWord kModeWords[] = {
    {"update", DM_UPDATE},
    {"copy", DM_COPY},
    {"out", DM_OUT_BUFFER},
    {"prompt", DM_PROMPT},
    {"in", DM_IN_BUFFER},
    {"modify", DM_MODIFY},
    {"advanced", DM_ADVANCED},
    {"nopermission", DM_NOPERMISSION},
    {"userdefault", DM_USER_DEFAULT},
};

// FLAGS: a number, or mode words joined by '|' or ','.
bool ParseMode(const std::string& text, DWORD* mode) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number look bad.
    errno = 0;
    // Base 0 takes the C prefixes: "10" is ten, "0xA" is ten as well, and "010" is eight.
    const unsigned long n = std::strtoul(text.c_str(), &end, 0);
    // The whole text must be used up, so "2|8" is not taken as 2 but goes on to the words, where
    // it fails. The upper bound matters where unsigned long has 64 bits.
    if (*end == 0 && errno == 0 && n <= 0xFFFFFFFFul) {
        *mode = static_cast<DWORD>(n);
        return true;
    }
    DWORD bits = 0;
    std::size_t start = 0;
    // The <= lets the loop run once more when the text ends in a separator. For "in|" the second
    // round starts at 3, the text's size, finds an empty word and refuses the text; for "in|out"
    // start ends at 7, past the size of 6.
    while (start <= text.size()) {
        std::size_t stop = text.find_first_of("|,", start);
        if (stop == std::string::npos)
            stop = text.size();
        const std::string word = text.substr(start, stop - start);
        const ModeWord* found = nullptr;
        for (const ModeWord& m : kModeWords) {
            if (word == m.word)
                found = &m;
        }
        if (found == nullptr)
            return false;
        bits |= found->bit;
        start = stop + 1;
    }
    *mode = bits;
    return true;
}

// The public fields shown when they change.
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;
};
// Name, offset and size come from one token, so they cannot drift apart. FieldValue knows two
// widths, 2 and 4 bytes: a field of another width must not be added to kFields without changing
// it.
#define ZELP_FIELD(f)                                                                              \
    { #f, offsetof(DEVMODEW, f), sizeof(DEVMODEW::f) }
constexpr Field kFields[] = {
    ZELP_FIELD(dmFields),      ZELP_FIELD(dmOrientation),   ZELP_FIELD(dmPaperSize),
    ZELP_FIELD(dmPaperLength), ZELP_FIELD(dmPaperWidth),    ZELP_FIELD(dmScale),
    ZELP_FIELD(dmCopies),      ZELP_FIELD(dmDefaultSource), ZELP_FIELD(dmPrintQuality),
    ZELP_FIELD(dmColor),       ZELP_FIELD(dmDuplex),        ZELP_FIELD(dmYResolution),
    ZELP_FIELD(dmTTOption),    ZELP_FIELD(dmCollate),       ZELP_FIELD(dmNup),
    ZELP_FIELD(dmMediaType),   ZELP_FIELD(dmDitherType),
};
#undef ZELP_FIELD

// Two-byte fields are read as signed, since dmPrintQuality uses negative values for its quality
// grades: the bytes of 0xFFFC come out as -4, not 65532. Four-byte fields are read as unsigned,
// and long long holds both ranges.
long long FieldValue(const BYTE* devmode, const Field& f) {
    if (f.size == 2) {
        SHORT v = 0;
        std::memcpy(&v, devmode + f.offset, 2);
        return v;
    }
    DWORD v = 0;
    std::memcpy(&v, devmode + f.offset, 4);
    return v;
}

} // namespace

// What the driver changed: the public fields that differ and the number of
// bytes of the private part that differ.
void PrintDevmodeChanges(const BYTE* before, std::size_t beforeBytes, const BYTE* after,
                         std::size_t afterBytes) {
    int changed = 0;
    for (const Field& f : kFields) {
        // A field counts when it lies wholly inside both device modes, as an older or shorter one
        // may end early. With 200 bytes on one side dmMediaType (196 + 4) is still compared, while
        // dmDitherType (200 + 4) is left out.
        if (beforeBytes < f.offset + f.size || afterBytes < f.offset + f.size)
            continue;
        const long long a = FieldValue(before, f), b = FieldValue(after, f);
        if (a != b) {
            std::printf("  %-16s %lld -> %lld\n", f.name, a, b);
            ++changed;
        }
    }
    std::size_t privateChanged = 0;
    const std::size_t common = std::min(beforeBytes, afterBytes);
    // Private bytes have no meaning here, so they are counted by position, from the end of
    // DEVMODEW up to the shorter of the two lengths. A tail that just one side has adds nothing to
    // the count.
    for (std::size_t i = sizeof(DEVMODEW); i < common; ++i)
        privateChanged += before[i] != after[i] ? 1 : 0;
    if (privateChanged != 0) {
        std::printf("  private part     %zu bytes changed\n", privateChanged);
        ++changed;
    }
    if (changed == 0)
        std::printf("  nothing changed\n");
}

namespace {

// Checks the whole command line before it opens the printer, then calls the driver up to three
// times: for the size, for the starting point when no --in was given, and for the merge itself.
// ClosePrinter follows the last of these, so the reporting after it has no handle to release.
int DocpropsRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    int exitCode = kExitOk;
    std::vector<BYTE> input;
    if (args.Has("--in") && !ReadDevmodeFile(args.Value("--in"), input, &exitCode))
        return exitCode;
    // Without --in the mode is 2, with it 8 + 2 = 10. A --mode replaces this default as a whole,
    // so a caller who names bits must name in and out as well where they are wanted.
    DWORD mode = input.empty() ? DM_OUT_BUFFER : DM_IN_BUFFER | DM_OUT_BUFFER;
    if (args.Has("--mode") && !ParseMode(args.Value("--mode"), &mode))
        return UsageError(*args.verb, "--mode takes a number or words such as in|out|update, "
                                      "not '" +
                                          args.Value("--mode") + "'");
    // Tested on the bits and not on the word, so a number that contains the prompt bit, such as 4
    // or 6, is refused too.
    if ((mode & DM_PROMPT) != 0)
        return UsageError(*args.verb, "docprops runs without a dialog: leave out prompt");
    HANDLE h = nullptr;
    if (!OpenNamedPrinter(name, &h, &exitCode))
        return exitCode;
    std::u16string device = W(name);
    SetLastError(ERROR_SUCCESS);
    // With no buffers and a mode of 0 the call answers the bytes needed for the public and private
    // parts together.
    const LONG size = DocumentPropertiesW(nullptr, h, device.data(), nullptr, nullptr, 0);
    if (size <= 0) {
        // The error is fetched before ClosePrinter, which may set another one.
        const DWORD error = GetLastError();
        ClosePrinter(h);
        return Fail("the driver of printer \"" + name +
                    "\" answers no device-mode size: " + ErrorText(error));
    }
    // The zeros matter: if the driver reports success but writes nothing, dmSize and dmDriverExtra
    // stay 0 and the length check further down catches it.
    std::vector<BYTE> output(static_cast<std::size_t>(size));
    // The starting point the changes are shown against: the caller's device
    // mode, else the printer's own settings as the driver gives them.
    std::vector<BYTE> before = input;
    if (before.empty()) {
        before.resize(output.size());
        DocumentPropertiesW(nullptr, h, device.data(), reinterpret_cast<DEVMODEW*>(before.data()),
                            nullptr, DM_OUT_BUFFER);
    }
    SetLastError(ERROR_SUCCESS);
    // The merge comes after the starting point was taken, so a mode with update cannot change what
    // the result is compared with. For the same reason before is a copy of input, whose own buffer
    // goes to the driver as writable memory.
    const LONG answer = DocumentPropertiesW(
        nullptr, h, device.data(), reinterpret_cast<DEVMODEW*>(output.data()),
        input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data()), mode);
    const DWORD error = GetLastError();
    ClosePrinter(h);
    std::printf("DocumentPropertiesW mode 0x%X on \"%s\": %d\n", mode, name.c_str(), answer);
    if (answer < 0)
        return Fail("the driver refused the document properties: " + ErrorText(error));
    // Without the out bit the driver was not asked to fill output, so there is nothing to compare
    // and no file is written.
    if ((mode & DM_OUT_BUFFER) == 0)
        return kExitOk;
    // The length comes from what the driver wrote, so it must cover the header and fit the buffer
    // before the comparison and the file rely on it.
    const std::size_t written = Bytes(output.data());
    if (written < kHeaderBytes || written > output.size())
        return Fail("the driver wrote no device mode");
    PrintDevmodeChanges(before.data(), before.empty() ? 0 : Bytes(before.data()), output.data(),
                        written);
    if (args.Has("--out") &&
        !WriteDevmodeFile(args.Value("--out"), output.data(), written, &exitCode))
        return exitCode;
    return kExitOk;
}

// Collects the conversion function and a prepared output while the printer is open, closes the
// printer once, and then reports what is lacking. Returning earlier from between these steps would
// need its own ClosePrinter.
int ConvertRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    int exitCode = kExitOk;
    std::vector<BYTE> input;
    if (!ReadDevmodeFile(args.Value("--in"), input, &exitCode))
        return exitCode;
    HANDLE h = nullptr;
    if (!OpenNamedPrinter(name, &h, &exitCode))
        return exitCode;
    HMODULE library = platform::SpoolLoadDriverInterface(h);
    auto convert =
        library != nullptr
            ? platform::ProcAs<PFN_DrvConvertDevMode>(GetProcAddress(library, "DrvConvertDevMode"))
            : nullptr;
    std::u16string printer = W(name);
    const bool old = args.Has("--351");
    std::vector<BYTE> output;
    LONG size = 0;
    if (old) {
        // The size is fixed for this form, so the driver is not asked for one and starts from a
        // zeroed buffer, not from the printer's device mode.
        size = 1204;
        output.assign(static_cast<std::size_t>(size), 0);
    } else {
        // The output carries the driver's own sizes: the printer's device
        // mode as the driver gives it.
        size = DocumentPropertiesW(nullptr, h, printer.data(), nullptr, nullptr, 0);
        // A negative answer is an error and would turn into a huge size_t, hence the test of the
        // sign before the cast.
        if (size > 0 && static_cast<std::size_t>(size) <= kLargestDevmodeBytes) {
            output.assign(static_cast<std::size_t>(size), 0);
            // Clearing the vector marks the failure; the empty check after ClosePrinter turns it
            // into the message.
            if (DocumentPropertiesW(nullptr, h, printer.data(),
                                    reinterpret_cast<DEVMODEW*>(output.data()), nullptr,
                                    DM_OUT_BUFFER) < 0)
                output.clear();
        }
    }
    ClosePrinter(h);
    if (convert == nullptr)
        return Fail("the driver of printer \"" + name + "\" converts no device modes");
    if (output.empty())
        return Fail("the driver of printer \"" + name + "\" gives no device mode to convert into");
    SetLastError(ERROR_SUCCESS);
    // size goes in as the room in output. The driver may change it, and on failure it is shown as
    // the number of bytes needed.
    const BOOL done = convert(printer.data(), reinterpret_cast<DEVMODEW*>(input.data()),
                              reinterpret_cast<DEVMODEW*>(output.data()), &size,
                              old ? CDM_CONVERT351 : CDM_CONVERT);
    if (!done)
        return Fail("the driver cannot convert the device mode (needs " + std::to_string(size) +
                    " bytes): " + ErrorText(GetLastError()));
    DEVMODEW head{};
    std::memcpy(&head, output.data(), kHeaderBytes);
    // The driver's header may state more than the buffer holds; the smaller figure keeps the write
    // inside output. A stated 1300 in the 1204-byte form writes 1204.
    const std::size_t written = std::min<std::size_t>(Bytes(output.data()), output.size());
    std::printf("converted for \"%s\": %zu bytes (dmSize %u, dmDriverExtra %u, dmSpecVersion "
                "0x%X, dmDriverVersion 0x%X)\n",
                name.c_str(), written, head.dmSize, head.dmDriverExtra, head.dmSpecVersion,
                head.dmDriverVersion);
    if (!WriteDevmodeFile(args.Value("--out"), output.data(), written, &exitCode))
        return exitCode;
    return kExitOk;
}

const HostOption kDocpropsOptions[] = {
    {"--in", "FILE", "a device mode to merge (DM_IN_BUFFER)"},
    {"--out", "FILE", "where to write the resulting device mode"},
    {"--mode", "FLAGS",
     "the fMode: a number or words joined by '|' (update, copy, out, in, advanced, "
     "nopermission, userdefault); default out, with --in also in"},
};

// ConvertRun takes the values of --in and --out without asking Has first, so both must stay marked
// as required.
const HostOption kConvertOptions[] = {
    {"--in", "FILE", "the device mode to convert", true},
    {"--out", "FILE", "where to write the converted device mode", true},
    {"--351", nullptr, "convert into the 1204-byte form of Windows NT 3.51"},
};

} // namespace

// DocpropsRun reads operands[0] unchecked and so relies on the two operand counts of 1.
const HostVerb kDocpropsVerb = {
    "docprops",
    "NAME",
    1,
    1,
    kDocpropsOptions,
    "document properties of a printer through its driver, without a dialog",
    "Calls DocumentPropertiesW of printer NAME without a dialog, as an\n"
    "application does: the driver merges the device mode of --in (when\n"
    "given) into the printer's settings and writes the result, which --out\n"
    "saves.  Shows the driver's answer and what changed against the input\n"
    "(or, without one, against the printer's current settings).",
    DocpropsRun};

const HostVerb kConvertVerb = {
    "convert",
    "NAME",
    1,
    1,
    kConvertOptions,
    "convert a device mode through the printer's driver",
    "Hands the device mode of --in to DrvConvertDevMode of printer NAME's\n"
    "driver, as the spooler does for a device mode of another version: the\n"
    "output starts as the printer's device mode and takes the\n"
    "converted settings; --351 converts into the NT 3.51 form instead.",
    ConvertRun};

} // namespace zelp::host
