// Reading a printer description named on the command line and telling
// whether it is one at all, for description check and printer add.
#pragma once

#include "description/desc_compile.h"

#include <string>
#include <vector>

namespace zelp::host {

// How many diagnostics a listing shows; the rest are counted.
inline constexpr std::size_t kShownDiagnostics = 100;

struct DescriptionCheck {
    struct Diagnostic {
        DWORD line;
        std::string keyword;
        std::string reason;
        bool warning;
    };
    std::string path;
    std::string bytes;
    DscCompileListing listing{};
    std::vector<Diagnostic> shown; // the first kShownDiagnostics
    std::size_t hidden = 0;        // diagnostics past those
    DescParseState* state = nullptr;

    DescriptionCheck() = default;
    DescriptionCheck(const DescriptionCheck&) = delete;
    DescriptionCheck& operator=(const DescriptionCheck&) = delete;
    ~DescriptionCheck();
};

// Opens a regular file for reading: its descriptor and size, or -1 with
// "cannot read FILE: <reason>".
int OpenRegularFile(const std::string& path, unsigned long long& size, std::string& why);
// The same for a file of at most 4 GB, to be read whole.
int OpenWholeFile(const std::string& path, std::size_t& size, std::string& why);

// Reads a whole file; false with "cannot read FILE: <reason>".
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why);

// Reads and compiles the description at path.  False with the reason when
// the file cannot be read, is no printer description (empty, not text, no
// statement, no setting item) or the compile runs out of memory.
bool CheckDescription(const std::string& path, DescriptionCheck& check, std::string& why);

// "FILE:LINE: error: ..." for a quote, parenthesis or brace left open at the
// end; empty when nothing was left open.
std::string UnclosedText(const DescriptionCheck& check);

// The check's diagnostics a line each ("FILE:LINE: refused *KEYWORD: reason"
// or "... note ..."), with the count of those not shown and the text left
// open at the end.
std::string DiagnosticLines(const DescriptionCheck& check, const std::string& file);

} // namespace zelp::host

namespace zelp::host {

// Why a printer's description cannot be loaded: its data file is unknown,
// missing, unreadable or no description (in words, naming the file).
std::string PrinterDescriptionTrouble(HANDLE printer);

} // namespace zelp::host
