// zelphost printer delete NAME: removes a printer as lpadmin -x does; the
// driver hears of it first, and the printer's jobs and its data in the
// driver's work folder go with it.  The driver files stay: other printers
// may use them.
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_work_folders.h"
#include "host/host.h"
#include "install/inst_default_section.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_change.h"
#include "platform/spooler/spooler.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// Where the print-notification library keeps the printers it serves.
// The files of the work folder that keep a section per printer: the driver's
// ini files and the list files of its settings files.
constexpr const char16_t* kSectionFilePatterns[] = {u"*.ini", u"*.zsr"};
constexpr DWORD kSectionNamesSize = 1 << 16;
// The bidirectional library's answers, one section per printer.

// The section names of an ini file.
std::vector<std::u16string> SectionNames(const std::u16string& file) {
    std::vector<char16_t> buffer(kSectionNamesSize);
    const DWORD n = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   file.c_str());
    std::vector<std::u16string> names;
    for (DWORD at = 0; at < n && buffer[at] != 0;) {
        names.emplace_back(buffer.data() + at);
        at += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
}

std::vector<std::u16string> FolderFiles(const std::u16string& folder, const char16_t* pattern) {
    std::vector<std::u16string> files;
    WIN32_FIND_DATAW found{};
    const std::u16string wanted = folder + u"\\" + pattern;
    HANDLE search = FindFirstFileW(wanted.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return files;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folder + u"\\" + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// The lines of an ini file's section.
std::vector<std::u16string> SectionLines(const std::u16string& file,
                                         const std::u16string& section) {
    std::vector<char16_t> buffer(kSectionNamesSize);
    const DWORD n = GetPrivateProfileSectionW(section.c_str(), buffer.data(),
                                              static_cast<DWORD>(buffer.size()), file.c_str());
    std::vector<std::u16string> lines;
    for (DWORD at = 0; at < n && buffer[at] != 0;) {
        lines.emplace_back(buffer.data() + at);
        at += static_cast<DWORD>(lines.back().size()) + 1;
    }
    return lines;
}

// The files a section's preset and quality lists name ("PresetList3=...").
std::vector<std::u16string> ListedFiles(const std::u16string& file, const std::u16string& section) {
    std::vector<std::u16string> files;
    for (const std::u16string& line : SectionLines(file, section)) {
        const std::size_t eq = line.find(u'=');
        for (const std::u16string_view list : {u"PresetList", u"QualityList"}) {
            if (eq != std::u16string::npos && eq > list.size() &&
                line.compare(0, list.size(), list) == 0 &&
                line.find_first_not_of(u"0123456789", list.size()) == eq) {
                files.push_back(line.substr(eq + 1));
            }
        }
    }
    return files;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
    return platform::EqualNoCase(a, b);
}

// Removes the sections named after the printer (its own and its default
// section) from the work folder's ini and list files.  A list file left
// without a section is no printer's any more: it goes with the settings
// files of its name; so does a user's preset file whose only section is
// the printer's and that no other printer's list names.  What other
// printers still name stays.  The settings mutex is held throughout: a
// preset saved meanwhile was saved before the printer's data went, and goes
// with it.
struct Removed {
    std::vector<std::string> sections, files;
};

void RemoveSections(const std::u16string& folder, const std::vector<std::u16string>& owned,
                    Removed& removed) {
    for (const char16_t* pattern : kSectionFilePatterns) {
        for (const std::u16string& file : FolderFiles(folder, pattern)) {
            const std::vector<std::u16string> sections = SectionNames(file);
            std::size_t had = 0;
            for (const std::u16string& section : sections) {
                for (const std::u16string& own : owned) {
                    if (section == own &&
                        WritePrivateProfileStringW(own.c_str(), nullptr, nullptr, file.c_str())) {
                        removed.sections.push_back("[" + U(own) + "] of " + U(file));
                        ++had;
                    }
                }
            }
            const bool listFile = file.size() > 4 && file.compare(file.size() - 4, 4, u".zsr") == 0;
            if (had == 0 || !listFile || sections.size() != had) {
                continue;
            }
            const std::u16string base = file.substr(0, file.size() - 4);
            for (const std::u16string& own :
                 FolderFiles(folder, (base.substr(folder.size() + 1) + u".*").c_str())) {
                if (DeleteFileW(own.c_str())) {
                    removed.files.push_back(U(own));
                }
            }
        }
    }
}

// The printer's sections of the users' preset files of the folder (a
// preset saved under one name for several printers shares one file); a
// file left with no other printer's section that no remaining printer's
// list names goes.
void RemoveUserPresets(const std::u16string& folder, const std::u16string& printer,
                       const std::vector<std::u16string>& others,
                       const std::vector<std::u16string>& stillListed, Removed& removed) {
    for (const std::u16string& file : FolderFiles(folder, u"user*.zst")) {
        if (!CfgIsUserPresetFile(file.c_str())) {
            continue;
        }
        bool otherPrinters = false;
        for (const std::u16string& section : SectionNames(file)) {
            if (section == printer &&
                WritePrivateProfileStringW(printer.c_str(), nullptr, nullptr, file.c_str())) {
                removed.sections.push_back("[" + U(printer) + "] of " + U(file));
            }
            for (const std::u16string& other : others) {
                otherPrinters = otherPrinters || section == other;
            }
        }
        bool listed = false;
        for (const std::u16string& name : stillListed) {
            listed = listed || SameName(name, file);
        }
        if (!otherPrinters && !listed && DeleteFileW(file.c_str())) {
            removed.files.push_back(U(file));
        }
    }
}

// The scenario folders of the work folder (<work>\zelp\<time><name>): a
// scenario is not marked with the printer it was saved from, so they go
// with the last printer that uses the work folder.
void RemoveScenarioFolders(const std::u16string& folder, Removed& removed) {
    const std::u16string scenarios = folder + u"\\zelp";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((scenarios + u"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::u16string> folders;
    do {
        const std::u16string leaf = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && leaf != u"." &&
            leaf != u"..") {
            folders.push_back(scenarios + u"\\" + leaf);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::u16string& one : folders) {
        CfgDeleteFolderContents(one.c_str());
        if (RemoveDirectoryW(one.c_str())) {
            removed.files.push_back(U(one) + "\\ (scenario folder)");
        }
    }
    RemoveDirectoryW(scenarios.c_str());
}

// The printer's section of the bidirectional library's device ini.
void RemoveDeviceSection(const std::u16string& printer, Removed& removed) {
    for (const std::u16string& section : SectionNames(kDeviceIni)) {
        if (section == printer &&
            WritePrivateProfileStringW(printer.c_str(), nullptr, nullptr, kDeviceIni)) {
            removed.sections.push_back("[" + U(printer) + "] of " + U(kDeviceIni));
        }
    }
}

Removed RemovePrinterData(const std::u16string& folder, const std::u16string& printer) {
    Removed removed;
    const StgGlobalMutexScope mutex(nullptr);
    // What the remaining printers' sections of the folder's ini files name,
    // and whether any printer still uses the folder.
    std::vector<std::u16string> stillListed, others;
    bool folderInUse = false;
    for (const std::string& other : PrinterNames()) {
        const std::u16string name = W(other);
        others.push_back(name);
        for (const std::u16string& file : FolderFiles(folder, u"*.ini")) {
            for (const std::u16string& section : SectionNames(file)) {
                if (section == name) {
                    folderInUse = true;
                    const std::vector<std::u16string> listed = ListedFiles(file, section);
                    stillListed.insert(stillListed.end(), listed.begin(), listed.end());
                }
            }
        }
    }
    // Sections go by their whole name.  The printer's default section is
    // named after it with a suffix; a printer of that very name (another
    // printer, which the name does not make this one's) keeps its sections.
    std::vector<std::u16string> owned{printer};
    const std::u16string defaultSection = printer + kInstDefaultSectionSuffix;
    bool otherOfThatName = false;
    for (const std::u16string& other : others) {
        otherOfThatName = otherOfThatName || SameName(other, defaultSection);
    }
    if (!otherOfThatName) {
        owned.push_back(defaultSection);
    }
    RemoveSections(folder, owned, removed);
    RemoveUserPresets(folder, printer, others, stillListed, removed);
    RemoveDeviceSection(printer, removed);
    if (!folderInUse) {
        RemoveScenarioFolders(folder, removed);
    }
    return removed;
}

void ForgetNotification(const std::u16string& printer) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kNotifyPrintersKey, 0, KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValueW(key, printer.c_str());
        RegCloseKey(key);
    }
}

int PrinterDeleteRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    int rc = kExitOk;
    if (!NeedMachineRoot(&rc)) {
        return rc;
    }
    const std::string cannot = "cannot delete printer \"" + name + "\": ";
    if (!platform::Facts().administrator) {
        return Fail(cannot + ErrorText(ERROR_ACCESS_DENIED));
    }
    std::u16string wide = W(name);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(wide.data(), &h, &all)) {
        const DWORD error = GetLastError();
        const bool missing =
            error == ERROR_INVALID_PRINTER_NAME || error == ERROR_PRINTER_NOT_FOUND;
        return Fail(cannot + (missing ? PrinterNotFoundText(name) : ErrorText(error)));
    }
    // What goes with the printer, found while it is there.
    DWORD jobs = 0, needed = 0;
    EnumJobsW(h, 0, 0xFFFFFFFFu, 1, nullptr, 0, &needed, &jobs);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        EnumJobsW(h, 0, 0xFFFFFFFFu, 1, buffer.data(), needed, &needed, &jobs);
    }
    WCHAR folder[MAX_PATH] = {};
    const DWORD folderLength = CfgGetWorkFolderByHandle(folder, MAX_PATH, h);
    const bool connection = name.rfind("\\\\", 0) == 0;
    // The printer's records and its notification entry go together or not
    // at all; its files follow once they are gone.  The settings mutex is
    // taken first, as every writer of the driver's settings takes it before
    // the registry, so that none waits for the other.
    const StgGlobalMutexScope changing(nullptr);
    platform::RegistryChange change;
    // The driver hears of the deletion while the printer is still there.
    BOOL deleted = connection ? DeletePrinterConnectionW(wide.data()) : DeletePrinter(h);
    DWORD error = GetLastError();
    ClosePrinter(h);
    if (deleted && !connection) {
        ForgetNotification(wide);
    }
    if (deleted && !change.Commit()) {
        deleted = FALSE;
        error = GetLastError();
    }
    if (!deleted) {
        return Fail(cannot + (error == ERROR_INVALID_PRINTER_STATE
                                  ? "a job of it is being printed now"
                                  : ErrorText(error)));
    }
    Removed removed;
    if (!connection) {
        if (folderLength > 0) {
            std::u16string work(folder, folderLength);
            while (!work.empty() && work.back() == u'\\') {
                work.pop_back();
            }
            removed = RemovePrinterData(work, wide);
        }
    }
    std::printf("%s deleted: %s (%u job%s removed)\n", connection ? "connection" : "printer",
                name.c_str(), jobs, jobs == 1 ? "" : "s");
    for (const std::string& section : removed.sections) {
        std::printf("removed section %s\n", section.c_str());
    }
    for (const std::string& file : removed.files) {
        std::printf("removed file %s\n", file.c_str());
    }
    return kExitOk;
}

} // namespace

const HostVerb kPrinterDeleteVerb = {
    "printer delete",
    "NAME",
    1,
    1,
    {},
    "delete a printer with its jobs and its data",
    "Deletes printer NAME (or the connection \\\\SERVER\\NAME), as lpadmin -x\n"
    "does.  The driver hears of it first (its printer event for a deleted\n"
    "printer or connection); then the spooler's records of the printer and its\n"
    "jobs go with the jobs' spool files, and the printer's sections of the\n"
    "driver's ini files and settings lists in its work folder (its default\n"
    "section too) and of C:\\Windows\\KVBIDDEV.ini, with the settings files\n"
    "and users' preset files no other printer names; the last printer of a\n"
    "work folder takes its scenario folders.  The driver files stay: other\n"
    "printers may use them.  A printer with a job being printed now is\n"
    "refused.  Needs an administrator.",
    PrinterDeleteRun};

} // namespace zelp::host
