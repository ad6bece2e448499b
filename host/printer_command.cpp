// zelphost printer list | show: what the spooler knows about printers.
#include "host/host.h"
#include "host/json_text.h"
#include "host/text_table.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace zelp::host {
namespace {

// The attributes in words ("local, bidi"), "-" for none.
std::string AttributeWords(DWORD a) {
    // The order here is the order of the words shown. A bit without an entry is left out in
    // silence, so 0x840 gives "local, bidi" and a value of unlisted bits alone gives "-".
    static const std::pair<DWORD, const char*> names[] = {
        {PRINTER_ATTRIBUTE_QUEUED, "queued"},     {PRINTER_ATTRIBUTE_DIRECT, "direct"},
        {PRINTER_ATTRIBUTE_DEFAULT, "default"},   {PRINTER_ATTRIBUTE_SHARED, "shared"},
        {PRINTER_ATTRIBUTE_NETWORK, "network"},   {PRINTER_ATTRIBUTE_HIDDEN, "hidden"},
        {PRINTER_ATTRIBUTE_LOCAL, "local"},       {PRINTER_ATTRIBUTE_ENABLE_DEVQ, "devq"},
        {PRINTER_ATTRIBUTE_ENABLE_BIDI, "bidi"},  {PRINTER_ATTRIBUTE_WORK_OFFLINE, "offline"},
        {PRINTER_ATTRIBUTE_RAW_ONLY, "raw-only"}, {PRINTER_ATTRIBUTE_PUBLISHED, "published"},
    };
    std::string out;
    for (const auto& [bit, name] : names) {
        if (a & bit) {
            out += (out.empty() ? "" : ", ") + std::string(name);
        }
    }
    return out.empty() ? "-" : out;
}

// The attributes as the spooler keeps them, and in words.
std::string AttributeText(DWORD a) {
    // The hex form keeps bits visible that have no word in the table. It takes 11 characters with
    // the terminator, so 16 are enough.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", a);
    return std::string(hex) + " " + AttributeWords(a);
}

// A type outside the list is shown by its number, so REG_NONE comes out as "type 0".
std::string TypeName(DWORD type) {
    switch (type) {
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return "type " + std::to_string(type);
    }
}

// Tries the readable forms in turn: text, number, name in a fixed field. A value whose size or
// content does not fit its type falls through to the byte dump at the end, so malformed data is
// still shown.
std::string ValueText(DWORD type, const BYTE* data, DWORD size) {
    // UTF-16 text needs an even number of bytes; a string value of odd size is shown as bytes.
    if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && size % 2 == 0) {
        std::u16string text(size / 2, u'\0');
        std::memcpy(text.data(), data, size);
        // Terminators may or may not be stored with the value, so all trailing ones go. For
        // REG_MULTI_SZ only the separators between strings are left: "A\0B\0\0" becomes "A|B".
        while (!text.empty() && text.back() == u'\0') {
            text.pop_back();
        }
        for (auto& c : text) {
            if (c == u'\0') {
                c = u'|';
            }
        }
        return "\"" + U(text) + "\"";
    }
    // The bytes are copied out, as the data pointer need not be aligned for a DWORD. A value of 26
    // is shown as "26 (0x1A)".
    if (type == REG_DWORD && size == 4) {
        DWORD v;
        std::memcpy(&v, data, 4);
        return std::to_string(v) + " (0x" + [&] {
            char h[16];
            std::snprintf(h, sizeof h, "%X", v);
            return std::string(h);
        }() + ")";
    }
    // Binary values the driver keeps: small numbers, and UTF-16 names in
    // fixed-size fields (the rest of the field zeros); the rest are bytes.
    if (type == REG_BINARY && (size == 1 || size == 2 || size == 4)) {
        // Starts at zero because one or two bytes fill only the low end of the little-endian
        // number: the bytes 05 01 give 261.
        DWORD v = 0;
        std::memcpy(&v, data, size);
        return std::to_string(v);
    }
    // Four bytes have already returned as a number above, so the shortest field that gets here has
    // six.
    if (type == REG_BINARY && size >= 4 && size % 2 == 0) {
        std::u16string text;
        DWORD at = 0;
        for (; at + 1 < size; at += 2) {
            const char16_t c = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
            if (c == 0) {
                break;
            }
            // A control character, a surrogate or 0xFFFF means this is no name. Clearing the text
            // makes the check below fail, and the value is shown as bytes.
            if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000) || c == 0xFFFF) {
                text.clear();
                break;
            }
            text.push_back(c);
        }
        // A name counts only if it is not empty, ends inside the field and has nothing but zeros
        // after it. 41 00 42 00 00 00 is "AB", while 41 00 00 00 07 00 stays bytes.
        bool zeros = !text.empty() && at < size;
        for (DWORD i = at; zeros && i < size; ++i) {
            zeros = data[i] == 0;
        }
        if (zeros) {
            return "\"" + U(text) + "\"";
        }
    }
    std::string out = std::to_string(size) + " bytes";
    // At most 16 bytes are printed after the full size; longer values end in " ...".
    for (DWORD i = 0; i < size && i < 16; ++i) {
        char h[4];
        std::snprintf(h, sizeof h, " %02X", data[i]);
        out += h;
    }
    return size > 16 ? out + " ..." : out;
}

// A spooler Get call with the size query, into a buffer kept here.
template <typename Call> std::unique_ptr<BYTE[]> Query(Call call) {
    DWORD needed = 0;
    // The size query is expected to fail for want of room. Success, another error or a size of
    // zero leaves nothing to fetch, and the caller gets null.
    if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    auto buffer = std::make_unique<BYTE[]>(needed);
    // If the data grew since the size query, this call fails too and the result is null; there is
    // no second try. The strings of the structure lie in the same buffer, so the caller must keep
    // it while reading them.
    if (!call(buffer.get(), needed, &needed)) {
        return nullptr;
    }
    return buffer;
}

// Whether the printer prints in colour, as an application asks its driver
// (DC_COLORDEVICE): "colour", "mono", or "?" when the driver cannot say.
std::string ColourWord(LPWSTR printer) {
    // A failed or unsupported query gives -1, which must be told apart from 0 for a driver without
    // colour.
    const int colour = DeviceCapabilitiesW(printer, nullptr, DC_COLORDEVICE, nullptr, nullptr);
    return colour < 0 ? "?" : colour != 0 ? "colour" : "mono";
}

int PrinterList(const HostArgs& args) {
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc)) {
        return rc;
    }
    DWORD count = 0, needed = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    std::vector<BYTE> buffer;
    // Query does not serve here, since the number of records is needed as well. If the call
    // succeeds without a buffer there is nothing to list, and count stays 0.
    if (!EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return Fail("cannot list printers: " + ErrorText(GetLastError()));
        }
        buffer.resize(needed);
        if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) {
            return Fail("cannot list printers: " + ErrorText(GetLastError()));
        }
    }
    // With --json an empty list still goes to PrintJsonTable, so a reader of JSON never meets the
    // plain sentence.
    if (count == 0 && !args.Has("--json")) {
        std::printf("no printers\n");
        return 0;
    }
    // The records stand at the front of the buffer and their strings further on in it, so the
    // buffer must outlive the loop.
    const auto* list = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    std::vector<std::vector<std::string>> rows;
    for (DWORD i = 0; i < count; ++i) {
        // The cells follow the order of the headings below; a new column needs a change in both
        // places.
        rows.push_back({U(list[i].pPrinterName), U(list[i].pDriverName), U(list[i].pPortName),
                        ColourWord(list[i].pPrinterName), AttributeWords(list[i].Attributes)});
    }
    const std::vector<std::string> head = {"PRINTER", "DRIVER", "PORT", "COLOUR", "ATTRIBUTES"};
    if (args.Has("--json"))
        PrintJsonTable(head, rows);
    else
        PrintTable(head, rows);
    return 0;
}

int PrinterShow(const HostArgs& args) {
    const std::string& name = args.operands[0];
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    // From here on the handle is open, and each way out has to close it.
    if (!OpenNamedPrinter(name, &h, &exitCode)) {
        return exitCode;
    }
    auto info =
        Query([&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(h, 2, b, cb, needed); });
    if (!info) {
        ClosePrinter(h);
        return Fail("cannot read printer \"" + name + "\": " + ErrorText(GetLastError()));
    }
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
    std::printf("printer:          %s\n", U(p->pPrinterName).c_str());
    // The server name is null for a local printer, and the line is then left out.
    if (p->pServerName) {
        std::printf("server:           %s\n", U(p->pServerName).c_str());
    }
    std::printf("driver:           %s\n", U(p->pDriverName).c_str());
    std::printf("port:             %s\n", U(p->pPortName).c_str());
    std::printf("attributes:       %s\n", AttributeText(p->Attributes).c_str());
    // The size is the public part plus the driver's private part: 220 and 1000 give "1220 bytes".
    // The temporary string lives until printf returns.
    std::printf(
        "default devmode:  %s\n",
        p->pDevMode
            ? (std::to_string(p->pDevMode->dmSize + p->pDevMode->dmDriverExtra) + " bytes").c_str()
            : "none");
    // A null environment asks for the driver of the current one. Failure here does not end the
    // command: the reason is printed and the printer data still follows.
    auto driver = Query([&](LPBYTE b, DWORD cb, LPDWORD needed) {
        return GetPrinterDriverW(h, nullptr, 3, b, cb, needed);
    });
    if (driver) {
        const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(driver.get());
        std::printf("driver version:   %u (%s)\n", d->cVersion, U(d->pEnvironment).c_str());
        std::printf("driver path:      %s\n", U(d->pDriverPath).c_str());
        std::printf("data file:        %s\n", U(d->pDataFile).c_str());
        std::printf("config file:      %s\n", U(d->pConfigFile).c_str());
        std::printf("help file:        %s\n", U(d->pHelpFile).c_str());
        // The names stand one after another, each with its terminator, and an empty name ends the
        // list. The step is therefore the length plus one; a null pointer means no list.
        for (const char16_t* f = d->pDependentFiles; f && *f;
             f += std::char_traits<char16_t>::length(f) + 1) {
            std::printf("dependent file:   %s\n", U(f).c_str());
        }
    } else {
        std::printf("driver files:     unavailable (%s)\n", ErrorText(GetLastError()).c_str());
    }
    DWORD count = 0, needed = 0;
    std::u16string key = u"PrinterDriverData";
    std::vector<BYTE> values;
    // This call returns its error directly instead of through GetLastError, and asks for more room
    // with ERROR_MORE_DATA. A key without values succeeds at once with a count of 0.
    DWORD rc = EnumPrinterDataExW(h, key.c_str(), nullptr, 0, &needed, &count);
    if (rc == ERROR_MORE_DATA) {
        values.resize(needed);
        rc = EnumPrinterDataExW(h, key.c_str(), values.data(), needed, &needed, &count);
    }
    std::printf("printer data:     %u value%s\n", rc == ERROR_SUCCESS ? count : 0,
                count == 1 ? "" : "s");
    // The result is tested as well because count may be set although the values were not fetched.
    // Names and data point into the values buffer, which must not be resized any more.
    for (DWORD i = 0; rc == ERROR_SUCCESS && i < count; ++i) {
        const auto* v = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data()) + i;
        std::printf("  %s\t%s\t%s\n", U(v->pValueName).c_str(), TypeName(v->dwType).c_str(),
                    ValueText(v->dwType, v->pData, v->cbData).c_str());
    }
    // Needs the open handle, so it comes before ClosePrinter.
    PrintStoredItems(h);
    ClosePrinter(h);
    return 0;
}

constexpr HostOption kPrinterListOptions[] = {kJsonOption};

} // namespace

const HostVerb kPrinterListVerb = {
    "printer list",
    "",
    0,
    0,
    kPrinterListOptions,
    "list the printers and connections of the machine",
    "Lists the machine's printers and its user's connections to printers of\n"
    "print servers as a table, as lpstat -v does: name, driver, port and\n"
    "attributes in words (local, bidi, network, ...).",
    PrinterList};

const HostVerb kPrinterShowVerb = {
    "printer show",
    "NAME",
    1,
    1,
    {},
    "show a printer, its driver files, printer data, stored items and locks",
    "Shows what the spooler knows of printer NAME (\\\\SERVER\\NAME for a\n"
    "connection): its driver, port and attributes, the driver's files and the\n"
    "printer data under PrinterDriverData (texts as text, numbers as numbers,\n"
    "bytes where the value is bytes); then every setting item kept in\n"
    "printer data or the driver ini with where it is kept and its value, and\n"
    "the administrator locks with the settings they hold.",
    PrinterShow};

} // namespace zelp::host
