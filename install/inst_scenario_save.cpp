// Scenario saves: the refusals, the save in its order, and the mark that
// lets the next opening finish or undo a save that ended mid-way.
#include "install/inst_scenario_save.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_settings_file.h"
#include "install/inst_scenario.h"
#include "install/inst_text.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/security.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"
#include "settings/text_convert.h"

#include <string>
#include <vector>

namespace {

constexpr const WCHAR* kMarkSection = u"Writing";
constexpr const char16_t kMarkSuffix[] = u".writing";
// The copies of the files a save replaces, in the new folder: undoing the
// save removes the folder whole, with what a copy cut short left there.
constexpr const char16_t kKeptChosenSuffix[] = u"\\~chosen.was";
constexpr const char16_t kKeptExportSuffix[] = u"\\~export.was";

std::u16string FolderOf(const std::u16string& path) {
    const std::size_t at = path.rfind(u'\\');
    return at == std::u16string::npos ? std::u16string() : path.substr(0, at);
}

std::u16string ScenariosFolder(SettingContext* ctx) {
    WCHAR folder[MAX_PATH + 1] = {};
    if (CfgGetPrinterWorkFolder(ctx, folder, MAX_PATH) == 0) {
        return {};
    }
    return std::u16string(folder) + u"\\zelp";
}

std::u16string ReadMark(const std::u16string& mark, const WCHAR* key) {
    WCHAR value[MAX_PATH + 1] = {};
    CfgReadIniString(kMarkSection, key, u"", value, MAX_PATH, mark.c_str());
    return value;
}

// The mark's text: UTF-16 with its byte-order mark, so that every path
// stays whole whatever the machine's code page holds.
std::string MarkText(const std::vector<std::pair<const char16_t*, std::u16string>>& keys) {
    std::u16string text = u"\xFEFF[Writing]\r\n";
    for (const auto& [key, value] : keys) {
        text += std::u16string(key) + u"=" + value + u"\r\n";
    }
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Puts a replaced file back as it was: its copy, or no file.
void PutBack(const std::u16string& file, bool was, const std::u16string& kept) {
    if (file.empty()) {
        return;
    }
    if (was) {
        if (CfgFileExists(kept.c_str())) {
            MoveFileExW(kept.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    } else if (CfgFileExists(file.c_str())) {
        CfgDeleteFile(file.c_str());
    }
}

// True when the list file names the main file: the save had written it.
bool ListNames(const std::u16string& list, const std::u16string& main) {
    if (list.empty() || !CfgFileExists(list.c_str())) {
        return false;
    }
    WCHAR named[MAX_PATH + 1] = {};
    CfgReadIniString(kInstScenarioSection, u"DefaultZst", u"", named, MAX_PATH, list.c_str());
    return InstIsSameFile(named, main.c_str()) != FALSE;
}

bool IsSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE known[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof known;
    return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

// A mark names files to put back or delete: only one the user's own save
// left is acted on (for an administrator, one of the administrators', as
// a file without a recorded creator is), never one another user could
// have written naming the user's files.
bool IsOwnMark(const std::u16string& mark) {
    DWORD need = 0;
    GetFileSecurityW(mark.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &need);
    void* sd = need != 0 ? LocalAlloc(LPTR, need) : nullptr;
    HANDLE token = nullptr;
    DWORD userNeed = 0;
    void* user = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        GetTokenInformation(token, TokenUser, nullptr, 0, &userNeed);
        user = userNeed != 0 ? LocalAlloc(LPTR, userNeed) : nullptr;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    bool own = false;
    if (sd != nullptr && user != nullptr &&
        GetFileSecurityW(mark.c_str(), OWNER_SECURITY_INFORMATION, sd, need, &need) &&
        GetSecurityDescriptorOwner(sd, &owner, &defaulted) && owner != nullptr &&
        GetTokenInformation(token, TokenUser, user, userNeed, &userNeed)) {
        own = EqualSid(owner, static_cast<TOKEN_USER*>(user)->User.Sid) ||
              (CfgIsUserAdministrator() &&
               (IsSid(owner, WinBuiltinAdministratorsSid) || IsSid(owner, WinLocalSystemSid)));
    }
    LocalFree(sd);
    LocalFree(user);
    if (token != nullptr) {
        CloseHandle(token);
    }
    return own;
}

// Finishes (the list was written) or undoes the save of one mark.
void FinishSave(const std::u16string& mark, SettingContext* ctx) {
    const std::u16string base = mark.substr(0, mark.size() - (std::size(kMarkSuffix) - 1));
    const std::u16string main = ReadMark(mark, u"Main");
    const std::u16string chosen = ReadMark(mark, u"Chosen");
    const std::u16string list = ReadMark(mark, u"List");
    const std::u16string exportFile = ReadMark(mark, u"Export");
    const std::u16string replaces = ReadMark(mark, u"Replaces");
    const bool written =
        CfgReadIniInt(kMarkSection, u"Written", 0, mark.c_str()) == 1 || ListNames(list, main);
    if (written) {
        if (!replaces.empty() && !InstIsSameFile(replaces.c_str(), main.c_str())) {
            InstDeleteScenarioFolder(replaces.c_str(), ctx);
        }
    } else {
        PutBack(chosen, CfgReadIniInt(kMarkSection, u"ChosenWas", 0, mark.c_str()) == 1,
                base + kKeptChosenSuffix);
        PutBack(exportFile, CfgReadIniInt(kMarkSection, u"ExportWas", 0, mark.c_str()) == 1,
                base + kKeptExportSuffix);
        // Only the folder the mark is named after.
        if (!main.empty() && InstIsSameFile(FolderOf(main).c_str(), base.c_str())) {
            InstDeleteScenarioFolder(main.c_str(), ctx);
        }
    }
    for (const std::u16string& file : {chosen, list, exportFile}) {
        if (!file.empty()) {
            zelp::platform::ProfileClearLeftovers(file.c_str());
        }
    }
    CfgDeleteFile((base + kKeptChosenSuffix).c_str());
    CfgDeleteFile((base + kKeptExportSuffix).c_str());
    zelp::platform::ProfileClearLeftovers(mark.c_str());
    CfgDeleteFile(mark.c_str());
}

} // namespace

BOOL InstIsSameFile(const WCHAR* a, const WCHAR* b) {
    WCHAR fullA[MAX_PATH + 1] = {};
    WCHAR fullB[MAX_PATH + 1] = {};
    return !InstIsEmptyText(a) && !InstIsEmptyText(b) &&
                   GetFullPathNameW(a, MAX_PATH, fullA, nullptr) != 0 &&
                   GetFullPathNameW(b, MAX_PATH, fullB, nullptr) != 0 &&
                   zelp::platform::EqualNoCase(fullA, fullB)
               ? TRUE
               : FALSE;
}

InstScenarioRefusal InstCheckScenarioChoice(const WCHAR* chosen, InstScenarioSave* save,
                                            SettingContext* ctx) {
    if (save == nullptr) {
        return InstScenarioRefusal::kNone;
    }
    // The list file is named after the file without its extension: a
    // scenario saved with another file of that name keeps it, and a file
    // that is no scenario's list is not written over.
    const bool hasList = InstMakeScenarioListPath(save->list, chosen, MAX_PATH) != FALSE;
    const bool listed = InstFindListedScenario(chosen, save->listed, save->savedWith, ctx) != FALSE;
    if (StgMeasureAnsi(chosen).lost != 0) {
        save->refusal = InstScenarioRefusal::kCodePage;
    } else if (hasList && InstIsSameFile(save->list, chosen)) {
        save->refusal = InstScenarioRefusal::kListIsChosen;
    } else if (listed && save->savedWith[0] != 0 && !InstIsSameFile(save->savedWith, chosen) &&
               CfgFileExists(save->savedWith)) {
        save->refusal = InstScenarioRefusal::kListOfAnother;
    } else if (hasList && !listed && CfgFileExists(save->list) &&
               CfgReadIniInt(kInstScenarioSection, u"KAVOLZELPDriverFileList", 0, save->list) !=
                   1) {
        save->refusal = InstScenarioRefusal::kNotAList;
    } else {
        save->refusal = InstScenarioRefusal::kNone;
    }
    return save->refusal;
}

BOOL InstSaveScenario(HANDLE printer, const WCHAR* chosen, InstScenarioSave* save,
                      SettingContext* ctx, const std::function<void(InstScenarioStep)>& progress) {
    if (save == nullptr || InstIsEmptyText(chosen) || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    *save = InstScenarioSave{};
    const auto step = [&progress](InstScenarioStep s) {
        if (progress) {
            progress(s);
        }
    };
    // No other save of the machine runs meanwhile, nor finishes this one.
    const StgGlobalMutexScope lock(ctx);
    InstFinishScenarioSaves(ctx);
    if (InstCheckScenarioChoice(chosen, save, ctx) != InstScenarioRefusal::kNone) {
        return FALSE;
    }
    WCHAR exportPath[MAX_PATH + 1] = {};
    CfgMakeWorkFolderPath(exportPath, MAX_PATH, kCfgSettingsExportFile, ctx);
    const std::u16string exportFile = exportPath;
    const std::u16string scenarios = ScenariosFolder(ctx);
    const bool scenariosWere =
        !scenarios.empty() && GetFileAttributesW(scenarios.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool listed = save->listed[0] != 0;

    // Before the folder is made, the mark that names it and the files the
    // save replaces; then, in the folder, the copies that put them back.
    std::u16string base;
    std::u16string mark;
    bool chosenWas = false;
    bool exportWas = false;
    const auto begin = [&](const WCHAR* main) -> BOOL {
        base = FolderOf(main);
        mark = base + kMarkSuffix;
        chosenWas = CfgFileExists(chosen) != FALSE;
        exportWas = !exportFile.empty() && CfgFileExists(exportFile.c_str()) != FALSE;
        if (zelp::platform::ProfileWriteFileText(mark.c_str(),
                                                 MarkText({{u"Main", main},
                                                           {u"Chosen", chosen},
                                                           {u"ChosenWas", chosenWas ? u"1" : u"0"},
                                                           {u"List", save->list},
                                                           {u"Export", exportFile},
                                                           {u"ExportWas", exportWas ? u"1" : u"0"},
                                                           {u"Replaces", save->listed}}))) {
            return TRUE;
        }
        save->error = GetLastError();
        mark.clear();
        return FALSE;
    };
    step(InstScenarioStep::kFolder);
    save->folders = InstMakeScenarioPathAfter(chosen, save->main, ctx, begin) != FALSE;
    if (!save->folders && save->error == 0) {
        save->error = GetLastError();
    }
    if (save->folders) {
        SetLastError(ERROR_SUCCESS);
        const bool keptAside =
            (!chosenWas || CfgCopyFile(chosen, (base + kKeptChosenSuffix).c_str(), FALSE)) &&
            (!exportWas ||
             CfgCopyFile(exportFile.c_str(), (base + kKeptExportSuffix).c_str(), FALSE));
        if (!keptAside) {
            // No room for the copies that would put the files back.
            save->error = GetLastError();
            FinishSave(mark, ctx);
            if (!scenariosWere) {
                RemoveDirectoryW(scenarios.c_str());
            }
            save->folders = false;
            return FALSE; // nothing written
        }
    } else if (!mark.empty()) {
        FinishSave(mark, ctx); // the mark of a folder that could not be made
        mark.clear();
    }
    save->begun = true;

    // The folder's files and the chosen file in one replacement.
    zelp::platform::ProfileBeginDeferredWrites();
    if (save->folders) {
        step(InstScenarioStep::kMainFile);
        save->mainSaved =
            CfgSaveSettingsFile(printer, save->main, kCfgSfSaveToLanguage, ctx) != FALSE;
        if (save->mainSaved) {
            step(InstScenarioStep::kCopies);
            save->exported =
                InstExportScenarioFiles(chosen, save->main, ctx, &save->leftOut) != FALSE;
        }
    }
    step(InstScenarioStep::kChosenFile);
    bool chosenSaved = CfgSaveSettingsFile(printer, chosen, 0, ctx) != FALSE;
    if (chosenSaved) {
        CfgSaveSettingsTextFile(printer, chosen, 0, ctx);
    }
    const bool flushed = zelp::platform::ProfileEndDeferredWrites() != FALSE;
    if (!flushed) {
        save->error = GetLastError();
    }
    save->chosenSaved = chosenSaved && flushed;
    save->whole = save->folders && save->exported && flushed;

    // Last, the list naming the new folder and the mark saying so: from
    // here on the save stands.
    if (save->whole) {
        zelp::platform::ProfileBeginDeferredWrites();
        const bool listWritten =
            save->list[0] == 0 || InstWriteScenarioList(chosen, save->main, ctx) != FALSE;
        CfgWriteIniString(kMarkSection, u"Written", u"1", mark.c_str());
        const DWORD listError = GetLastError();
        save->whole =
            zelp::platform::ProfileEndDeferredWritesAfter([&]() -> BOOL {
                if (!listWritten) {
                    SetLastError(listError != ERROR_SUCCESS ? listError : ERROR_WRITE_FAULT);
                }
                return listWritten ? TRUE : FALSE;
            }) != FALSE;
        if (!save->whole) {
            save->error = GetLastError();
        }
    }
    if (save->folders && !save->whole) {
        if (!save->chosenSaved) {
            PutBack(exportFile, exportWas, base + kKeptExportSuffix);
        }
        InstDeleteScenarioFolder(save->main, ctx);
        save->removed = GetFileAttributesW(base.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    // The scenario the list named before is this one's now: its folder
    // would be left with nothing naming it.
    if (save->whole && listed && !InstIsSameFile(save->listed, save->main)) {
        save->replaced = true;
        InstDeleteScenarioFolder(save->listed, ctx);
        save->replacedGone =
            GetFileAttributesW(FolderOf(save->listed).c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    if (!mark.empty()) {
        CfgDeleteFile((base + kKeptChosenSuffix).c_str());
        CfgDeleteFile((base + kKeptExportSuffix).c_str());
        CfgDeleteFile(mark.c_str());
    }
    if (!scenariosWere && !save->whole && !scenarios.empty()) {
        RemoveDirectoryW(scenarios.c_str()); // the folder of scenarios this one made
    }
    return save->chosenSaved ? TRUE : FALSE;
}

BOOL InstFinishScenarioSaves(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const std::u16string scenarios = ScenariosFolder(ctx);
    if (scenarios.empty() || GetFileAttributesW(scenarios.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return TRUE;
    }
    const StgGlobalMutexScope lock(ctx);
    std::vector<std::u16string> marks;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = scenarios + u"\\*" + kMarkSuffix;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                marks.push_back(scenarios + u"\\" + found.cFileName);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    bool left = false;
    for (const std::u16string& mark : marks) {
        if (IsOwnMark(mark)) {
            FinishSave(mark, ctx);
        } else {
            left = true; // another user's, for their next opening
        }
    }
    // What a mark's own write left when it was cut short.
    CfgDeleteFilesByPattern((scenarios + u"\\*.tmp").c_str());
    return left ? FALSE : TRUE;
}
