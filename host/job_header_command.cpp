// zelphost job header NAME: the job header, page header and page trailer
// text that the printer's current settings produce, as the graphics
// driver formats it from the description's command lists.  Bytes that are
// not printable are shown in the description's <XX> notation, and a new
// line follows every line feed.
#include "host/host.h"

#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "graphics/gr_job_text.h"
#include "platform/spooler/spooler.h"
#include "settings/context_open.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

using Builder = LONG (*)(SettingContext*, DWORD, char*, DWORD*);

std::string Visible(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && byte != '<') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            out += hex;
            if (byte == '\n') {
                out += "\n    ";
            }
        }
    }
    return out;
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

int JobHeaderRun(const HostArgs& args) {
    HANDLE printer = nullptr;
    int exitCode = kExitOk;
    DscSetHostLibrary(kDscHostGraphics);
    SettingContext* ctx = OpenPrinterSettings(args.operands[0], &printer, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    static const struct {
        const char* label;
        Builder builder;
    } kTexts[] = {
        {"job header", GrBuildJobHeaderText},
        {"page header", GrBuildPageHeaderText},
        {"page trailer", GrBuildPageTrailerText},
    };
    int rc = kExitOk;
    for (const auto& t : kTexts) {
        std::string text;
        if (!Build(ctx, t.builder, text)) {
            std::printf("%s: none (the command list refers to a setting or node the printer "
                        "does not have)\n",
                        t.label);
            rc = kExitFailure;
            continue;
        }
        std::string shown = Visible(text);
        while (!shown.empty() && shown.back() == ' ') {
            shown.pop_back();
        }
        std::printf("%s (%zu bytes)\n    %s\n", t.label, text.size(), shown.c_str());
    }
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(printer);
    return rc;
}

} // namespace

const HostVerb kJobHeaderVerb = {
    "job header",
    "NAME",
    1,
    1,
    {},
    "show the job header and page header text of a printer's settings",
    "Formats the job-start, page-start and page-end command lists of printer\n"
    "NAME's description for its current settings, as the graphics driver\n"
    "writes them into the job stream, and shows each text with its length.\n"
    "Bytes that are not printable are shown as <XX> (hexadecimal), and a new\n"
    "line follows every line feed.  A list that cannot be formatted is\n"
    "reported and the command fails.",
    JobHeaderRun};

} // namespace zelp::host
