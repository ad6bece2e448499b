// What the facets of the spooler share: the open printers, the records the
// Get and Enum calls lay out, and the cache of their answers.  Internal to
// the platform library.
#pragma once

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"
#include "platform/registry/registry_store.h"
#include "platform/spooler/spooler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelp::platform::spool {

using regstore::KeyId;
using regstore::Session;

inline constexpr std::u16string_view kPrintersPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kDriversPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";
inline constexpr size_t kMaxPrinterName = 220;

// An open printer: its key in the hive that holds it, the server's name for
// a printer of a print server, and the rights granted.
struct OpenPrinterRec {
    KeyId printer = 0;
    std::u16string server; // "\\SERVER", empty on this machine
    ACCESS_MASK access = 0;
    std::uint64_t generation = 0;
};

// The open printers by handle, guarded by gHandleLock (with the documents
// open on them).
extern std::mutex gHandleLock;
std::unordered_map<std::uintptr_t, OpenPrinterRec>& Handles();

// Sets the last error and answers FALSE.
BOOL Fail(DWORD code);
std::u16string_view View(LPCWSTR text);
bool IsAdministrator();
// A printer, driver or server name: not empty, at most max characters, no
// control characters, backslashes or commas, and valid UTF-16.
bool ValidObjectName(std::u16string_view name, size_t max);
// The name of a new or renamed printer: an object name without DEL and
// without blanks at either end.  The driver's ini files know a printer by a
// section of its name, and ini files drop the blanks around section names:
// "Office" and "Office " would share one.
bool ValidNewPrinterName(std::u16string_view name);
// The spooler's start on the machine root, once in each process (the jobs).
void StartSpoolerOnce();
// "\\SERVER" -> "SERVER"; empty for anything else.
std::u16string ServerOf(std::u16string_view name);
// The machine hive named by a server argument: null for this machine.
LONG HiveOf(Session& s, std::u16string_view server, KeyId& hive, bool create = false);
// The open printer of a handle, still there in the store.
DWORD Resolve(Session& s, HANDLE h, OpenPrinterRec& out);

// Everything GetPrinterW tells about a printer.
struct PrinterRecord {
    std::u16string server, name, share, port, driver, comment, location, sepFile, processor,
        datatype, parameters, objectGuid;
    std::string devmode;
    DWORD attributes = 0, priority = 1, defaultPriority = 0, startTime = 0, untilTime = 0,
          status = 0;
};

void ReadPrinter(Session& s, const OpenPrinterRec& h, PrinterRecord& r);

// The ids of the printer's jobs, in the order they were started.
std::vector<DWORD> PrinterJobIds(Session& s, const OpenPrinterRec& rec);
// Whether a running process is writing a job of the printer.
bool PrinterSpoolsNow(Session& s, const OpenPrinterRec& rec);
// Removes the spool file of a job, or the part file of one being written.
void RemoveJobFiles(DWORD jobId);

// Lays out a structure (or an array of them) followed by its strings and
// blocks in the caller's buffer, as the spooler's Get and Enum calls do.
class Packer {
  public:
    explicit Packer(size_t fixedSize) : fixed_(fixedSize, 0) {}
    BYTE* Fixed() { return fixed_.data(); }
    template <typename T> void Put(size_t offset, const T& value) {
        std::memcpy(fixed_.data() + offset, &value, sizeof value);
    }
    void String(size_t field, const std::u16string* text) {
        if (text) {
            Block(field,
                  std::string(reinterpret_cast<const char*>(text->c_str()), (text->size() + 1) * 2),
                  2);
        }
    }
    void String(size_t field, const std::u16string& text) { String(field, &text); }
    void Block(size_t field, std::string bytes, size_t align) {
        blocks_.push_back({field, std::move(bytes), align});
    }
    size_t Needed() const {
        size_t pos = fixed_.size();
        for (const auto& b : blocks_) {
            pos = (pos + b.align - 1) / b.align * b.align + b.bytes.size();
        }
        return pos;
    }
    // Fills the buffer; false with ERROR_INSUFFICIENT_BUFFER when it is short.
    bool Emit(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) const {
        size_t needed = Needed();
        if (needed > 0xFFFFFFFFu) {
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        *pcbNeeded = static_cast<DWORD>(needed);
        if (needed > 0 && (!buffer || cbBuf < needed)) {
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        if (!fixed_.empty()) {
            std::memcpy(buffer, fixed_.data(), fixed_.size());
        }
        size_t pos = fixed_.size();
        for (const auto& b : blocks_) {
            pos = (pos + b.align - 1) / b.align * b.align;
            BYTE* at = buffer + pos;
            std::memcpy(buffer + b.field, &at, sizeof at);
            if (!b.bytes.empty()) {
                std::memcpy(at, b.bytes.data(), b.bytes.size());
            }
            pos += b.bytes.size();
        }
        return true;
    }

  private:
    struct BlockRec {
        size_t field;
        std::string bytes;
        size_t align;
    };
    std::vector<BYTE> fixed_;
    std::vector<BlockRec> blocks_;
};

#define ZELP_AT(type, field) (base + offsetof(type, field))

// Answers of the printer and driver queries, kept with the registry's read
// cache: an answer is given again only while the store's cache epoch is the
// one it was built under, so any change of the machine, by this process or
// another, builds it afresh.  Used only within a session, which holds the
// store for the call.
class AnswerCache {
  public:
    const Packer* Find(const std::string& key, std::uint64_t epoch) const {
        auto it = answers_.find(key);
        return epoch != 0 && it != answers_.end() && it->second.first == epoch ? &it->second.second
                                                                               : nullptr;
    }
    void Keep(std::string key, std::uint64_t epoch, Packer packer) {
        if (epoch == 0) {
            return;
        }
        if (answers_.size() >= 256) {
            answers_.clear();
        }
        answers_.insert_or_assign(std::move(key), std::make_pair(epoch, std::move(packer)));
    }

  private:
    std::unordered_map<std::string, std::pair<std::uint64_t, Packer>> answers_;
};

AnswerCache& Answers();
// The key of one answer: the call, its level and the printer as opened.
std::string AnswerKey(char call, DWORD level, const OpenPrinterRec& rec);

std::vector<std::u16string> SubKeyNames(Session& s, KeyId key);

} // namespace zelp::platform::spool
