// zelphost job header NAME | FILE | JOB: the job header, page header and
// page trailer text that a job holds (a job file, a job number, or a
// printer's latest job), or with --settings that the printer's current
// settings produce, as the graphics driver formats it from the
// description's command lists.  Bytes that are not printable are shown in the description's
// <XX> notation, and a new line follows every line feed.
#include "host/host.h"

#include "host/host_shell.h"
#include "host/json_text.h"
#include "host/set_replacements.h"

#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_command_runs.h"
#include "graphics/jobdecode/job_decode.h"

#include "config/cfg_devmode_merge.h"
#include "config/cfg_job_secrets.h"
#include "config/cfg_user_code.h"
#include "context/context_open.h"
#include "description/host_library.h"
#include "description/node_queries.h"
#include "graphics/gr_job_identity.h"
#include "graphics/gr_job_text.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_block.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

using Builder = LONG (*)(SettingContext*, DWORD, char*, DWORD*);

// The job number before a job is started: the user is the one asking.
constexpr DWORD kNoJobYet = 0;

// The text in the <XX> notation; `lines` breaks the shown text after each
// line feed.
std::string Visible(const std::string& text, bool lines = true) {
    std::string out;
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && byte != '<') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            out += hex;
            if (byte == '\n' && lines) {
                out += "\n    ";
            }
        }
    }
    return out;
}

// One text of a job as a JSON object: its kind, the pages that carry it (0
// for the job's own), its length and its bytes in the <XX> notation.
std::string TextJson(const char* kind, int first, int last, const std::string& text) {
    return JsonObject()
        .Text("kind", kind)
        .Number("first", first)
        .Number("last", last)
        .Number("bytes", static_cast<long long>(text.size()))
        .Text("text", Visible(text, false))
        .str();
}

// Measures and fills one text as the packet writer does; false when the
// list fails (no packet would be written).
bool Build(SettingContext* ctx, Builder builder, std::string& text) {
    DWORD length = 0;
    if (builder(ctx, 0, nullptr, &length) < 0) {
        return false;
    }
    std::vector<char> buffer(length + 1);
    DWORD filled = 0;
    if (length != 0 && builder(ctx, length, buffer.data(), &filled) < 0) {
        return false;
    }
    text.assign(buffer.data(), length != 0 ? filled : 0);
    return true;
}

std::string Trimmed(const std::string& text) {
    std::string shown = Visible(text);
    while (!shown.empty() && shown.back() == ' ') {
        shown.pop_back();
    }
    return shown;
}

// The texts of a job file: its job header, and each page header and trailer
// with the pages that carry it (runs of pages with one text shown once).
int JobFileHeaderRun(const std::string& file, bool json) {
    std::vector<std::uint8_t> bytes;
    int exitCode = kExitOk;
    if (!ReadJobFile(file, &bytes, &exitCode)) {
        return exitCode;
    }
    jobdecode::JobCommandRuns texts;
    const jobdecode::JobListing listing = jobdecode::JobDecodeStream(
        bytes.data(), bytes.size(), [&](const jobdecode::JobItem& item) { texts.Add(item); });
    const auto& runs = texts.runs();
    std::vector<std::string> objects;
    for (const jobdecode::JobCommandRun& run : runs) {
        if (json) {
            objects.push_back(
                TextJson(jobdecode::JobCommandKindName(run.kind), run.first, run.last, run.text));
            continue;
        }
        std::string pages;
        if (run.first > 0) {
            pages = run.first == run.last
                        ? " of page " + std::to_string(run.first)
                        : " of pages " + std::to_string(run.first) + "-" + std::to_string(run.last);
        }
        std::printf("%s%s (%zu bytes)\n    %s\n", jobdecode::JobCommandKindName(run.kind),
                    pages.c_str(), run.text.size(), Trimmed(run.text).c_str());
    }
    if (json && listing.ok && !runs.empty())
        std::printf("%s\n", JsonArray(objects, 2, true).c_str());
    if (!listing.ok) {
        return Fail(file + ": " + jobdecode::JobFormatSummary(listing));
    }
    if (runs.empty()) {
        return Fail(file + ": the job has no header or page text");
    }
    return kExitOk;
}

// A job file rather than a printer: a path of the machine, or a file of
// this host that no printer is named after.
bool IsJobFile(const std::string& operand) {
    if (IsMachinePath(operand)) {
        return true;
    }
    if (!IsJobId(operand) && KindOfPath(operand) != PathKind::kFile) {
        return false;
    }
    for (const std::string& name : PrinterNames()) {
        if (name == operand) {
            return false;
        }
    }
    return true;
}

// The texts printer NAME's current settings make, as its next job would
// carry them; with a device mode (not empty), those of a job printed with
// it (print --devmode).
int SettingsHeaderRun(const std::string& name, const std::vector<BYTE>& given, bool json) {
    HANDLE printer = nullptr;
    int exitCode = kExitOk;
    DscSetHostLibrary(kDscHostGraphics);
    SettingContext* ctx = OpenPrinterSettings(name, &printer, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    // The texts a job carries: the device mode (the settings a new document
    // of the user starts from when none is given) as the job's merge leaves
    // it, and what it replaces told.
    if (given.empty())
        StartAsUsersNewDocument(ctx, printer);
    const std::vector<BYTE> stored =
        !given.empty()
            ? given
            : std::vector<BYTE>(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
    ReportReplacedStoredValues("job header", printer, stored);
    ReportKeptChoicesNotBack("job header", printer, stored);
    StgMergeDevmode(ctx, stored.data(), stored.size(), kMergeGraphics);
    StgMergeDevmode(ctx, stored.data(), stored.size(), kJobStartMerge);
    // A held job's password the user typed in a sheet, which no device mode
    // carries, and a held job that names no user kept under the user who
    // prints it, as the job's start takes them: the user asking's.
    CfgTakeHeldJobPassword(ctx);
    // The name the user signs in with, kept for that user where no
    // job-control component keeps it.
    CfgTakeHeldSignInName(ctx);
    GrSettleHeldJobUser(ctx, printer, kNoJobYet);
    // The user code the user keeps, as a job the job-control component
    // gives none is counted under it.
    CfgTakeOwnUserCodeForJob(ctx);
    static const struct {
        const char* label;
        Builder builder;
    } kTexts[] = {
        {"job header", GrBuildJobHeaderText},
        {"page header", GrBuildPageHeaderText},
        {"page trailer", GrBuildPageTrailerText},
    };
    int rc = kExitOk;
    std::vector<std::string> objects;
    for (const auto& t : kTexts) {
        std::string text;
        if (!Build(ctx, t.builder, text)) {
            std::fprintf(json ? stderr : stdout,
                         "%s%s: none (the command list refers to a setting or node the printer "
                         "does not have)\n",
                         json ? "zelphost: job header: " : "", t.label);
            rc = kExitFailure;
            continue;
        }
        if (json)
            objects.push_back(TextJson(t.label, 0, 0, text));
        else
            std::printf("%s (%zu bytes)\n    %s\n", t.label, text.size(), Trimmed(text).c_str());
    }
    if (json && rc == kExitOk)
        std::printf("%s\n", JsonArray(objects, 2, true).c_str());
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(printer);
    return rc;
}

// The texts of printer NAME's latest job, as job list numbers them.
int LatestJobHeaderRun(const std::string& name, bool json) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    DWORD jobId = 0;
    if (!LatestJobOf(name, &jobId, &exitCode)) {
        return exitCode;
    }
    if (jobId == 0) {
        return Fail("printer \"" + name + "\" has no job; 'zelphost job header \"" + name +
                    "\" --settings' shows the texts its settings make");
    }
    if (!json)
        std::printf("job %lu of printer \"%s\"\n", static_cast<unsigned long>(jobId), name.c_str());
    return JobFileHeaderRun(U(platform::JobSpoolFile(jobId)), json);
}

int JobHeaderRun(const HostArgs& args) {
    const std::string& operand = args.operands[0];
    const std::vector<std::string> devmodes = args.Values("--devmode");
    const bool json = args.Has("--json");
    if (!devmodes.empty() && !args.Has("--settings")) {
        return UsageError(*args.verb, "--devmode goes with --settings (the texts a job printed "
                                      "with that device mode would carry)");
    }
    if (json && devmodes.size() > 1) {
        return UsageError(*args.verb, "--json answers one device mode at a time (give one "
                                      "--devmode FILE)");
    }
    if (args.Has("--settings") && devmodes.size() <= 1) {
        std::vector<BYTE> given;
        int exitCode = kExitOk;
        if (!devmodes.empty() && !ReadDevmodeFile(devmodes[0], given, &exitCode)) {
            return exitCode;
        }
        return SettingsHeaderRun(operand, given, json);
    }
    if (args.Has("--settings")) {
        // One answer for each device mode, each after a line "device mode N
        // of M: FILE".
        int rc = kExitOk;
        for (std::size_t i = 0; i < devmodes.size(); ++i) {
            std::printf("device mode %zu of %zu: %s\n", i + 1, devmodes.size(),
                        devmodes[i].c_str());
            std::fflush(stdout);
            std::vector<BYTE> given;
            int one = kExitOk;
            if (ReadDevmodeFile(devmodes[i], given, &one)) {
                one = SettingsHeaderRun(operand, given, false);
            }
            std::fflush(stdout);
            std::fflush(stderr);
            if (one != kExitOk) {
                rc = one;
            }
        }
        return rc;
    }
    return IsJobFile(operand) ? JobFileHeaderRun(operand, json) : LatestJobHeaderRun(operand, json);
}

const HostOption kJobHeaderOptions[] = {
    {"--settings", nullptr,
     "the texts printer NAME's current settings make, as its next job would carry them"},
    {"--devmode", "FILE",
     "with --settings: the texts a job printed with the device mode in FILE carries", false, true},
    kJsonOption,
};

} // namespace

const HostVerb kJobHeaderVerb = {
    "job header",
    "NAME|FILE|JOB",
    1,
    1,
    kJobHeaderOptions,
    "show the job header and page header text of a job or a printer's settings",
    "Shows the texts a job holds: its job header and its page headers and\n"
    "trailers, with the pages that carry each.  The job is a job file (a spool\n"
    "file as print shows it, C:\\... or a path of this host), a job number as\n"
    "job list shows it, or printer NAME's latest job (the one job list shows\n"
    "last for NAME).  With --settings, formats the job-start, page-start and\n"
    "page-end command lists of printer NAME's description for its current\n"
    "settings instead, as the graphics driver writes them into its next job,\n"
    "and shows each text with its length; with --devmode FILE as well, those\n"
    "of a job printed with that device mode (print --devmode FILE: a\n"
    "document sheet's --out), one answer for each FILE after a line \"device\n"
    "mode N of M: FILE\" when several are given.  Bytes that are not printable are\n"
    "shown as <XX> (hexadecimal), and a new line follows every line feed.  A\n"
    "list that cannot be formatted is reported and the command fails.",
    JobHeaderRun};

} // namespace zelp::host
