// zelphost printer add | list | show: installs a driver folder as a printer
// of the machine and shows what the spooler knows about printers.
#include "host/host.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/spooler.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace zelp::host {
namespace {

namespace fs = std::filesystem;

std::u16string W(const std::string& s) {
    std::u16string out;
    platform::Utf8ToUtf16(s, out);
    return out;
}

std::string U(std::u16string_view s) {
    std::string out;
    platform::Utf16ToUtf8(s, out);
    return out;
}

std::string U(const char16_t* s) {
    return s ? U(std::u16string_view(s)) : std::string();
}

std::string ErrorText(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return "access denied (administrator rights needed)";
    case ERROR_INVALID_PRINTER_NAME:
        return "no such printer or an invalid printer name";
    case ERROR_PRINTER_ALREADY_EXISTS:
        return "the printer exists already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
        return "the printer driver is not installed";
    case ERROR_FILE_NOT_FOUND:
        return "a driver file is missing";
    case ERROR_INVALID_NAME:
        return "invalid server name (expected \\\\SERVER)";
    default:
        return "error " + std::to_string(code);
    }
}

// The manifest of a driver folder: which file is which, and which files
// come from the build's libraries.
struct Manifest {
    std::string name, driver, config, data, help, datatype;
    std::vector<std::string> dependent;
    std::map<std::string, std::string> libraries; // Windows name -> build file name
};

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:*?\"<>|") == std::string::npos;
}

bool ReadManifest(const std::string& path, Manifest& m, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = path + ": cannot read the driver manifest";
        return false;
    }
    std::string line;
    int lineNo = 0;
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t\r");
        size_t e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        auto fail = [&](const std::string& reason) {
            why = path + ":" + std::to_string(lineNo) + ": " + reason;
            return false;
        };
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return fail("expected key=value");
        }
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (value.empty()) {
            return fail("empty value for '" + key + "'");
        }
        if (key == "name") {
            m.name = value;
        } else if (key == "datatype") {
            m.datatype = value;
        } else if (key == "library") {
            size_t sp = value.find_first_of(" \t");
            std::string win = value.substr(0, sp);
            std::string lib = sp == std::string::npos ? std::string() : trim(value.substr(sp));
            if (!IsPlainFileName(win) || !IsPlainFileName(lib)) {
                return fail("expected 'library=WINDOWS-NAME BUILD-FILE'");
            }
            m.libraries[win] = lib;
        } else {
            if (!IsPlainFileName(value)) {
                return fail("'" + value + "' is not a plain file name");
            }
            if (key == "driver") {
                m.driver = value;
            } else if (key == "config") {
                m.config = value;
            } else if (key == "data") {
                m.data = value;
            } else if (key == "help") {
                m.help = value;
            } else if (key == "dependent") {
                m.dependent.push_back(value);
            } else {
                return fail("unknown key '" + key + "'");
            }
        }
    }
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"name", &m.name},
                              {"driver", &m.driver},
                              {"config", &m.config},
                              {"data", &m.data}}) {
        if (value->empty()) {
            why = path + ": no '" + key + "' line";
            return false;
        }
    }
    return true;
}

// Copies one driver file into the version directory of the driver directory.
bool CopyDriverFile(const std::string& name, const std::string& driverDir, const Manifest& m,
                    const std::string& libsDir, const std::string& versionDir, std::string& why) {
    fs::path source = fs::path(driverDir) / name;
    auto lib = m.libraries.find(name);
    if (lib != m.libraries.end() && !libsDir.empty()) {
        source = fs::path(libsDir) / lib->second;
    }
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        why = source.string() + ": not found" +
              (lib != m.libraries.end() && libsDir.empty() ? " (give the build's --libs folder)"
                                                           : "");
        return false;
    }
    fs::path target = fs::path(versionDir) / name;
    fs::path temp = target;
    temp += ".new";
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
        why = "cannot copy " + source.string() + ": " + ec.message();
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        why = "cannot place " + target.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::string AttributeText(DWORD a) {
    static const std::pair<DWORD, const char*> names[] = {
        {PRINTER_ATTRIBUTE_QUEUED, "queued"},     {PRINTER_ATTRIBUTE_DIRECT, "direct"},
        {PRINTER_ATTRIBUTE_DEFAULT, "default"},   {PRINTER_ATTRIBUTE_SHARED, "shared"},
        {PRINTER_ATTRIBUTE_NETWORK, "network"},   {PRINTER_ATTRIBUTE_HIDDEN, "hidden"},
        {PRINTER_ATTRIBUTE_LOCAL, "local"},       {PRINTER_ATTRIBUTE_ENABLE_DEVQ, "devq"},
        {PRINTER_ATTRIBUTE_ENABLE_BIDI, "bidi"},  {PRINTER_ATTRIBUTE_WORK_OFFLINE, "offline"},
        {PRINTER_ATTRIBUTE_RAW_ONLY, "raw-only"}, {PRINTER_ATTRIBUTE_PUBLISHED, "published"},
    };
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", a);
    std::string out = hex;
    for (const auto& [bit, name] : names) {
        if (a & bit) {
            out += " ";
            out += name;
        }
    }
    return out;
}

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

std::string ValueText(DWORD type, const BYTE* data, DWORD size) {
    if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && size % 2 == 0) {
        std::u16string text(size / 2, u'\0');
        std::memcpy(text.data(), data, size);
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
    if (type == REG_DWORD && size == 4) {
        DWORD v;
        std::memcpy(&v, data, 4);
        return std::to_string(v) + " (0x" + [&] {
            char h[16];
            std::snprintf(h, sizeof h, "%X", v);
            return std::string(h);
        }() + ")";
    }
    std::string out = std::to_string(size) + " bytes";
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
    if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    auto buffer = std::make_unique<BYTE[]>(needed);
    if (!call(buffer.get(), needed, &needed)) {
        return nullptr;
    }
    return buffer;
}

int PrinterAdd(const std::vector<std::string>& args) {
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        return Fail("printer add needs a printer name");
    }
    std::string name = args[0], driverDir, driverName, server, libs, port = "FILE:";
    bool bidi = false, jobControl = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--driver-dir" && hasValue) {
            driverDir = args[++i];
        } else if (a == "--driver" && hasValue) {
            driverName = args[++i];
        } else if (a == "--server" && hasValue) {
            server = args[++i];
        } else if (a == "--libs" && hasValue) {
            libs = args[++i];
        } else if (a == "--port" && hasValue) {
            port = args[++i];
        } else if (a == "--bidi") {
            bidi = true;
        } else if (a == "--job-control") {
            jobControl = true;
        } else {
            return Fail("unknown or incomplete option " + a);
        }
    }
    if (driverDir.empty()) {
        return Fail("printer add needs --driver-dir DIR");
    }
    std::string why;
    if (platform::MachineRoot(&why).empty()) {
        return Fail(why);
    }
    Manifest m;
    if (!ReadManifest((fs::path(driverDir) / "driver.conf").string(), m, why)) {
        return Fail(why);
    }
    if (driverName.empty()) {
        driverName = m.name;
    }
    std::string versionDir;
    if (!platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", versionDir)) {
        return Fail("the machine root has no spooler driver directory");
    }
    std::error_code ec;
    fs::create_directories(versionDir, ec);
    std::vector<std::string> files = {m.driver, m.config, m.data};
    if (!m.help.empty()) {
        files.push_back(m.help);
    }
    files.insert(files.end(), m.dependent.begin(), m.dependent.end());
    for (const auto& f : files) {
        if (!CopyDriverFile(f, driverDir, m, libs, versionDir, why)) {
            return Fail(why);
        }
    }
    // The job-control component of the printer family: the build's stand-in.
    if (jobControl) {
        m.libraries["USACC64.DLL"] = "libusacc.so";
        if (!CopyDriverFile("USACC64.DLL", driverDir, m, libs, versionDir, why)) {
            return Fail(why);
        }
    }

    std::u16string wDriver = W(driverName), wEnv = ZELP_SPOOL_ENVIRONMENT, wPath = W(m.driver),
                   wData = W(m.data), wConfig = W(m.config), wHelp = W(m.help),
                   wType = W(m.datatype), deps;
    for (const auto& d : m.dependent) {
        deps += W(d);
        deps += u'\0';
    }
    deps += u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = ZELP_DRIVER_VERSION;
    info.pName = wDriver.data();
    info.pEnvironment = wEnv.data();
    info.pDriverPath = wPath.data();
    info.pDataFile = wData.data();
    info.pConfigFile = wConfig.data();
    info.pHelpFile = m.help.empty() ? nullptr : wHelp.data();
    info.pDependentFiles = deps.data();
    info.pDefaultDataType = m.datatype.empty() ? nullptr : wType.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) {
        return Fail("cannot install driver \"" + driverName + "\": " + ErrorText(GetLastError()));
    }
    std::u16string wServer = W(server);
    if (!server.empty() &&
        !AddPrinterDriverExW(wServer.data(), 3, reinterpret_cast<LPBYTE>(&info), 0)) {
        return Fail("cannot install driver \"" + driverName + "\" on " + server + ": " +
                    ErrorText(GetLastError()));
    }

    std::u16string wName = W(name), wPort = W(port), wProcessor = u"winprint";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = wName.data();
    printer.pPortName = wPort.data();
    printer.pDriverName = wDriver.data();
    printer.pPrintProcessor = wProcessor.data();
    printer.pDatatype = m.datatype.empty() ? nullptr : wType.data();
    printer.Attributes = PRINTER_ATTRIBUTE_QUEUED | (bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0);
    printer.Priority = 1;
    HANDLE h = AddPrinterW(server.empty() ? nullptr : wServer.data(), 2,
                           reinterpret_cast<LPBYTE>(&printer));
    if (!h) {
        return Fail("cannot add printer \"" + name + "\"" +
                    (server.empty() ? "" : " on " + server) + ": " + ErrorText(GetLastError()));
    }
    ClosePrinter(h);
    std::string shown = name;
    if (!server.empty()) {
        shown = server + "\\" + name;
        std::u16string connection = W(shown);
        if (!AddPrinterConnectionW(connection.data())) {
            return Fail("cannot connect to " + shown + ": " + ErrorText(GetLastError()));
        }
    }
    std::printf("printer added: %s (driver \"%s\", %zu files in %s)\n", shown.c_str(),
                driverName.c_str(), files.size(), versionDir.c_str());
    if (jobControl) {
        std::printf("job control: USACC64.DLL in %s\n", versionDir.c_str());
    }
    return 0;
}

int PrinterList() {
    std::string why;
    if (platform::MachineRoot(&why).empty()) {
        return Fail(why);
    }
    DWORD count = 0, needed = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    std::vector<BYTE> buffer;
    if (!EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return Fail("cannot list printers: " + ErrorText(GetLastError()));
        }
        buffer.resize(needed);
        if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) {
            return Fail("cannot list printers: " + ErrorText(GetLastError()));
        }
    }
    if (count == 0) {
        std::printf("no printers\n");
        return 0;
    }
    const auto* list = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        std::printf("%s\tdriver \"%s\"\tport %s\t%s\n", U(list[i].pPrinterName).c_str(),
                    U(list[i].pDriverName).c_str(), U(list[i].pPortName).c_str(),
                    AttributeText(list[i].Attributes).c_str());
    }
    return 0;
}

int PrinterShow(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail("printer show needs a printer name");
    }
    std::string why;
    if (platform::MachineRoot(&why).empty()) {
        return Fail(why);
    }
    std::u16string name = W(args[0]);
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) {
        return Fail("cannot open printer \"" + args[0] + "\": " + ErrorText(GetLastError()));
    }
    auto info =
        Query([&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(h, 2, b, cb, needed); });
    if (!info) {
        ClosePrinter(h);
        return Fail("cannot read printer \"" + args[0] + "\": " + ErrorText(GetLastError()));
    }
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
    std::printf("printer:          %s\n", U(p->pPrinterName).c_str());
    if (p->pServerName) {
        std::printf("server:           %s\n", U(p->pServerName).c_str());
    }
    std::printf("driver:           %s\n", U(p->pDriverName).c_str());
    std::printf("port:             %s\n", U(p->pPortName).c_str());
    std::printf("attributes:       %s\n", AttributeText(p->Attributes).c_str());
    std::printf(
        "default devmode:  %s\n",
        p->pDevMode
            ? (std::to_string(p->pDevMode->dmSize + p->pDevMode->dmDriverExtra) + " bytes").c_str()
            : "none");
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
    DWORD rc = EnumPrinterDataExW(h, key.c_str(), nullptr, 0, &needed, &count);
    if (rc == ERROR_MORE_DATA) {
        values.resize(needed);
        rc = EnumPrinterDataExW(h, key.c_str(), values.data(), needed, &needed, &count);
    }
    std::printf("printer data:     %u value%s\n", rc == ERROR_SUCCESS ? count : 0,
                count == 1 ? "" : "s");
    for (DWORD i = 0; rc == ERROR_SUCCESS && i < count; ++i) {
        const auto* v = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data()) + i;
        std::printf("  %s\t%s\t%s\n", U(v->pValueName).c_str(), TypeName(v->dwType).c_str(),
                    ValueText(v->dwType, v->pData, v->cbData).c_str());
    }
    PrintStoredItems(h);
    ClosePrinter(h);
    return 0;
}

} // namespace

int PrinterCommand(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Fail("printer needs a verb: add, list or show");
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "add") {
        return PrinterAdd(rest);
    }
    if (args[0] == "list" && rest.empty()) {
        return PrinterList();
    }
    if (args[0] == "show") {
        return PrinterShow(rest);
    }
    return Fail("unknown printer verb " + args[0]);
}

} // namespace zelp::host
