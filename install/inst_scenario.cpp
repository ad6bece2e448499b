// Scenario codes, folders, export and delete.
#include "install/inst_scenario.h"

#include "config/cfg_custom_size_list.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_lists.h"
#include "config/cfg_work_folders.h"
#include "install/inst_text.h"
#include "platform/gdi/gdi_engine.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "settings/fm_events.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/neighbour_services.h"
#include "settings/predicates_lock.h"
#include "settings/vocab_tables.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

// The section buffer of the copies: 65,534 bytes.
constexpr DWORD kSectionChars = 65534 / sizeof(WCHAR);
constexpr DWORD kIniValueChars = 1025;
// Backslash, "zelp", backslash, 14 digits, backslash, a 12-character file
// name and the terminator.
constexpr DWORD kScenarioPathRoom = 34;
// Four digits for the year and two each for month, day, hour, minute and second.
constexpr DWORD kTimeDigits = 14;
constexpr DWORD kCodeChars = 6;
// The model record's driver version text ("8.62").
constexpr WORD kScenarioLastItem = kItemLastId;
constexpr DWORD kScenarioRangeWrite = kCfgSfWrite | kCfgSfDefaults; // 10: items 10001-10003 skipped

// The table serves both the base-36 codes and the one character that tells the files of a list
// apart.
const char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The position of the last separator of a path ('\', '/' or ':'), or npos.
std::size_t LastSeparator(const std::u16string& path) {
    return path.find_last_of(u"\\/:");
}

// A missing key reads as empty text, so callers cannot tell it from a key with an empty value.
std::u16string ReadIni(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
    WCHAR buffer[kIniValueChars] = {};
    CfgReadIniString(section, key, u"", buffer, kIniValueChars, file);
    return buffer;
}

bool WriteIni(const WCHAR* section, const WCHAR* key, const std::u16string& value,
              const WCHAR* file) {
    return CfgWriteIniString(section, key, value.c_str(), file) != FALSE;
}

// Copies a section of one file whole into a section of another; false when
// the source section is empty or the write fails.
bool CopySection(const WCHAR* fromSection, const WCHAR* fromFile, const WCHAR* toSection,
                 const WCHAR* toFile, WCHAR* buffer) {
    // The section names are sanitised in place, so the work is done on copies. Both sides go
    // through the same step, which keeps equal names equal.
    std::u16string from = fromSection;
    std::u16string to = toSection;
    CfgSanitizeSectionName(from.data());
    CfgSanitizeSectionName(to.data());
    // Two zeros form an empty section block, so nothing from the previous copy remains if the read
    // leaves the shared buffer alone.
    buffer[0] = 0;
    buffer[1] = 0;
    if (GetPrivateProfileSectionW(from.c_str(), buffer, kSectionChars, fromFile) == 0 ||
        buffer[0] == 0) {
        return false;
    }
    return WritePrivateProfileSectionW(to.c_str(), buffer, toFile) != FALSE;
}

// INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it is excluded
// first.
bool IsDirectory(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// How many seconds past the clock a scenario's folder is looked for.
constexpr DWORD kScenarioFolderTries = 60;

// The local time seconds later, across minutes, days, months and years.
SYSTEMTIME SecondsLater(const SYSTEMTIME& time, DWORD seconds) {
    using namespace std::chrono;
    // The sum is made on a real calendar, so carries need no code of their own. For example, 28
    // February 2024 23:59:50 plus 15 seconds gives 29 February 00:00:05.
    const sys_days day{year{time.wYear} / month{time.wMonth} / std::chrono::day{time.wDay}};
    const sys_seconds moment = day + hours{time.wHour} + minutes{time.wMinute} +
                               std::chrono::seconds{time.wSecond + seconds};
    const sys_days laterDay = floor<days>(moment);
    const year_month_day date{laterDay};
    const hh_mm_ss<std::chrono::seconds> clock{moment - laterDay};
    // Starting from a copy keeps the milliseconds, the one field that is not recomputed.
    SYSTEMTIME later = time;
    later.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    later.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    later.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    // The C encoding counts from Sunday as 0, as SYSTEMTIME does.
    later.wDayOfWeek = static_cast<WORD>(weekday{laterDay}.c_encoding());
    later.wHour = static_cast<WORD>(clock.hours().count());
    later.wMinute = static_cast<WORD>(clock.minutes().count());
    later.wSecond = static_cast<WORD>(clock.seconds().count());
    return later;
}

// A folder that already exists counts as success, but a plain file of that name does not.
bool MakeFolder(const std::u16string& path) {
    return CreateDirectoryW(path.c_str(), nullptr) || IsDirectory(path.c_str());
}

// The name of the file at position d of a scenario list: the main file's
// name with the character before the point replaced and a new extension.
std::u16string ListedName(const std::u16string& stem, DWORD d, const char16_t* extension) {
    // Position 0 gives "0" and position 10 gives "A", so the stem "Z000011" with position 10 and
    // "zsd" becomes "Z000011A.zsd".
    return stem + kDigits[d % 36] + u"." + extension;
}

bool IsDigits(const std::u16string& text, std::size_t from, std::size_t count) {
    // Checking the length first keeps the loop inside the text; a text that is too short is simply
    // not a match.
    if (text.size() < from + count) {
        return false;
    }
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

// Lower-case letters are refused, since InstFormatBase36 writes upper-case ones.
bool IsBase36Upper(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// The driver version text of the context's model record (or the build's).
std::u16string DriverVersion(const SettingContext* ctx) {
    // The context's own slots come first and the template is the fallback. A slot without text
    // gives an empty version.
    const ModelSlot* slots = StgModelSlots(ctx);
    if (slots == nullptr) {
        slots = StgGetModelTemplate();
    }
    const char16_t* text = slots[kModelSlotDriverVersionText].text;
    return text != nullptr ? text : u"";
}

} // namespace

// --- Scenario codes ---------------------------------------------------------------

DWORD InstScenarioTimeSeconds(const SYSTEMTIME* time) {
    if (time == nullptr) {
        return 0;
    }
    // Every month counts as 31 days and every year as 372, so the result is not true elapsed time.
    // It does keep different dates apart and in order. 1 January 2024 at midnight is 54 * 372 =
    // 20,088 days, or 1,735,603,200 seconds.
    const DWORD days = (static_cast<DWORD>(time->wYear) - 1970u) * 372u +
                       (static_cast<DWORD>(time->wMonth) - 1u) * 31u +
                       (static_cast<DWORD>(time->wDay) - 1u);
    return ((days * 24u + time->wHour) * 60u + time->wMinute) * 60u + time->wSecond;
}

// Digits are filled from the right and padded with zeros, so 37 becomes "000011". The buffer needs
// seven characters. Six digits hold numbers below 2,176,782,336; higher digits of a larger number
// are dropped.
void InstFormatBase36(DWORD number, WCHAR* out) {
    if (out == nullptr) {
        return;
    }
    for (int i = static_cast<int>(kCodeChars) - 1; i >= 0; --i) {
        out[i] = kDigits[number % 36];
        number /= 36;
    }
    out[kCodeChars] = 0;
}

// Counts up by one in place, in the digit order 0-9 then A-Z. "0000A9" becomes "0000AA", "00000Z"
// becomes "000010", and "ZZZZZZ" wraps to "000000". The name must have at least six characters,
// and what follows them is not touched.
void InstIncrementBase36Name(WCHAR* name) {
    if (name == nullptr) {
        return;
    }
    for (int i = static_cast<int>(kCodeChars) - 1; i >= 0; --i) {
        WCHAR& c = name[i];
        // Between '9' and 'A' lie other characters in the character set, so this step cannot be a
        // plain increment.
        if (c == u'9') {
            c = u'A';
            return;
        }
        if (c == u'Z' || c == u'z') {
            c = u'0';
            continue; // carry
        }
        ++c;
        return;
    }
}

// The reverse of InstIncrementBase36Name: "000010" becomes "00000Z", and "000000" wraps to
// "ZZZZZZ". The loop goes on to the next digit on the left only after a borrow.
void InstDecrementBase36Name(WCHAR* name) {
    if (name == nullptr) {
        return;
    }
    for (int i = static_cast<int>(kCodeChars) - 1; i >= 0; --i) {
        WCHAR& c = name[i];
        if (c == u'A' || c == u'a') {
            c = u'9';
            return;
        }
        if (c == u'0') {
            c = u'Z';
            continue; // borrow
        }
        --c;
        return;
    }
}

void InstGetLocalTime(SYSTEMTIME* time) {
    if (time == nullptr) {
        return;
    }
    ENG_TIME_FIELDS fields{};
    EngQueryLocalTime(&fields);
    time->wYear = fields.usYear;
    time->wMonth = fields.usMonth;
    time->wDayOfWeek = fields.usWeekday;
    time->wDay = fields.usDay;
    time->wHour = fields.usHour;
    time->wMinute = fields.usMinute;
    time->wSecond = fields.usSecond;
    time->wMilliseconds = fields.usMilliseconds;
}

// --- Paths ------------------------------------------------------------------------

BOOL InstMakeScenarioListPath(WCHAR* output, const WCHAR* chosen, DWORD capacity) {
    if (output == nullptr || capacity == 0) {
        return FALSE;
    }
    // The output is emptied first, so a failure from here on leaves empty text and not an old
    // path.
    output[0] = 0;
    if (InstIsEmptyText(chosen)) {
        return FALSE;
    }
    std::u16string path = chosen;
    const std::size_t leaf = path.find_last_of(u"\\/");
    const std::size_t dot = path.rfind(u'.');
    // A point in front of the last separator belongs to a folder name. "C:\a.b\plan" therefore has
    // no extension and gets no list path.
    if (dot == std::u16string::npos || (leaf != std::u16string::npos && dot < leaf)) {
        return FALSE;
    }
    path = path.substr(0, dot + 1) + u"lst";
    // The capacity includes the terminator. "C:\out\plan.zst" becomes "C:\out\plan.lst", which has
    // 15 characters and needs a capacity of 16.
    if (path.size() + 1 > capacity) {
        return FALSE;
    }
    lstrcpyW(output, path.c_str());
    return TRUE;
}

BOOL InstMakeScenarioPath(const WCHAR* chosen, WCHAR* mainPath, SettingContext* ctx) {
    return InstMakeScenarioPathAfter(chosen, mainPath, ctx, {});
}

BOOL InstMakeScenarioPathAfter(const WCHAR* chosen, WCHAR* mainPath, SettingContext* ctx,
                               const std::function<BOOL(const WCHAR* main)>& beforeFolder) {
    // The main path is filled again only after the scenario's folder has been created, so every
    // failure leaves it empty.
    if (mainPath != nullptr) {
        mainPath[0] = 0;
    }
    if (InstIsEmptyText(chosen) || mainPath == nullptr || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // The chosen file's name without its folder and its extension.
    std::u16string name = chosen;
    // The colon counts as a separator here, so "C:plan.zst" gives the name "plan".
    const std::size_t separator = LastSeparator(name);
    if (separator != std::u16string::npos) {
        name.erase(0, separator + 1);
    }
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        name.erase(dot);
    }
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD folderLength = CfgGetPrinterWorkFolder(ctx, folder, MAX_PATH);
    // The fixed parts of the path must fit behind the work folder even when the name is cut to
    // nothing.
    if (folderLength == 0 || folderLength + kScenarioPathRoom > MAX_PATH) {
        return FALSE;
    }
    // The name gets what the fixed parts leave over. A work folder of 100 characters leaves 260 -
    // 34 - 100 = 126. A longer name is cut, not refused.
    const DWORD room = MAX_PATH - kScenarioPathRoom - folderLength;
    if (name.size() > room) {
        name.resize(room);
    }
    // A folder name keeps no blank or point at its end: the main path names
    // the folder as it is made.
    name.erase(name.find_last_not_of(u" .") + 1);
    // The work folder has to exist before the "zelp" folder in it, because CreateDirectoryW makes
    // just the last level of a path.
    CfgCreateWorkFolderForContext(ctx);
    const std::u16string scenarios = std::u16string(folder) + u"\\zelp";
    if (!MakeFolder(scenarios)) {
        return FALSE;
    }
    // A scenario's folder is its own: one saved in the same second as
    // another of the same name takes the next second free, so that neither
    // writes over the other's files.
    SYSTEMTIME now{};
    InstGetLocalTime(&now);
    for (DWORD later = 0; later < kScenarioFolderTries; ++later) {
        // The stamp and the code both come from the same shifted time, so the folder name and the
        // main file name move on together.
        const SYSTEMTIME at = SecondsLater(now, later);
        // The remainders hold each field to its width, so the stamp has exactly 14 digits: 5 March
        // 2024, 09:07:02 gives "20240305090702". InstIsScenarioMainPath depends on that length.
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", at.wYear % 10000u,
                      at.wMonth % 100u, at.wDay % 100u, at.wHour % 100u, at.wMinute % 100u,
                      at.wSecond % 100u);
        WCHAR code[kCodeChars + 1];
        InstFormatBase36(InstScenarioTimeSeconds(&at), code);
        std::u16string path = scenarios + u"\\" + std::u16string(stamp, stamp + kTimeDigits) + name;
        // The file name is "Z", six code characters and "1.zsb", 12 characters in all.
        // InstIsScenarioMainPath and StartExport both check for this length.
        const std::u16string main = path + u"\\Z" + std::u16string(code) + u"1.zsb";
        if (main.size() >= MAX_PATH) {
            return FALSE;
        }
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            continue; // another scenario's
        }
        // The callback learns the final main path while the folder does not exist yet. When it
        // refuses, the function ends without having made the scenario's folder.
        if (beforeFolder && !beforeFolder(main.c_str())) {
            return FALSE;
        }
        // Creating the folder is the real claim on the name; the attribute test above cannot rule
        // out that someone else makes it in between.
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            lstrcpyW(mainPath, main.c_str());
            return TRUE;
        }
        // If the folder appeared in between, the next second is tried. With a callback that is not
        // done, because it has already been told this path; it is thus called at most once.
        if (GetLastError() != ERROR_ALREADY_EXISTS || beforeFolder) {
            return FALSE;
        }
    }
    // All 60 candidates were taken. The error is set here so that the caller finds this reason and
    // not one left by an earlier call.
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
}

BOOL InstIsScenarioMainPath(const WCHAR* mainPath, BOOL requireMain, SettingContext* ctx) {
    if (InstIsEmptyText(mainPath) || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // The checks below split the path at backslashes alone, so a path with a forward slash is
    // refused outright.
    const std::u16string path = mainPath;
    if (path.size() >= MAX_PATH || path.find(u'/') != std::u16string::npos) {
        return FALSE;
    }
    // The path is taken apart from its end: the file after the last backslash, the scenario folder
    // before it, and the rest as the base. Position 0 is refused because fileAt - 1 would then
    // wrap round.
    const std::size_t fileAt = path.rfind(u'\\');
    if (fileAt == std::u16string::npos || fileAt == 0) {
        return FALSE;
    }
    const std::size_t folderAt = path.rfind(u'\\', fileAt - 1);
    if (folderAt == std::u16string::npos) {
        return FALSE;
    }
    // The main file: "Z", six code characters, "1.zsb".
    const std::u16string file = path.substr(fileAt + 1);
    // The length is tested first, so the fixed positions used here and in the loop exist. "Z" and
    // the ending match in either case, while the code characters must be upper case.
    if (file.size() != 12 || (file[0] != u'Z' && file[0] != u'z') ||
        !zelp::platform::EqualNoCase(file.substr(7), u"1.zsb")) {
        return FALSE;
    }
    for (std::size_t i = 1; i <= kCodeChars; ++i) {
        if (!IsBase36Upper(file[i])) {
            return FALSE;
        }
    }
    // The scenario folder: 14 digits and the chosen file's name.
    const std::u16string leaf = path.substr(folderAt + 1, fileAt - folderAt - 1);
    // Only the first 14 characters are checked. What follows is the chosen name, which may be
    // empty.
    if (!IsDigits(leaf, 0, kTimeDigits) || leaf == u"." || leaf == u"..") {
        return FALSE;
    }
    WCHAR folder[MAX_PATH + 1] = {};
    if (CfgGetPrinterWorkFolder(ctx, folder, MAX_PATH) == 0) {
        return FALSE;
    }
    // The base must be this printer's own work folder with "\zelp", compared as a whole apart from
    // case. InstDeleteScenarioFolder relies on this to stay within the printer's scenarios.
    if (!zelp::platform::EqualNoCase(path.substr(0, folderAt),
                                     std::u16string(folder) + u"\\zelp")) {
        return FALSE;
    }
    // With requireMain FALSE only the form of the path is judged, so a scenario whose main file is
    // gone still passes.
    return !requireMain || CfgFileExists(mainPath) ? TRUE : FALSE;
}

// --- Export -------------------------------------------------------------------------

BOOL InstWriteScenarioHeader(const WCHAR* path, SettingContext* ctx) {
    if (InstIsEmptyText(path) || ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // The writes are chained, so the first one that fails ends the header and the keys after it
    // are not written.
    return WriteIni(kInstScenarioSection, u"DriverType", u"ZELP", path) &&
                   WriteIni(kInstScenarioSection, u"ZstFileOSVersion", u"1", path) &&
                   WriteIni(kInstScenarioSection, u"DriverVersion", DriverVersion(ctx), path) &&
                   WriteIni(kInstScenarioSection, u"DrvInst", CfgGetDriverName(ctx), path)
               ? TRUE
               : FALSE;
}

namespace {

// Carries one export from StartExport through the writers. A position counts the exported files
// from 0 and names them, while a slot is the entry's place in the printer's list and finds its
// keys; presetSlots and qualitySlots map the first to the second. The buffer is borrowed: the
// caller of StartExport owns it and must outlive the use of this state.
struct ExportState {
    SettingContext* ctx;
    std::u16string driverIni;
    std::u16string printer;
    std::u16string language;
    std::u16string folder; // the scenario folder with its backslash
    std::u16string presetStem;
    std::u16string qualityStem;
    INT presets;                   // the presets exported
    INT qualities;                 // the qualities exported
    std::vector<INT> presetSlots;  // the list's slot of each exported preset
    std::vector<INT> qualitySlots; // and of each exported quality
    std::vector<InstScenarioLeftOut> leftOut;
    WCHAR* buffer;
};

std::u16string PresetKey(INT n, INT kind) {
    WCHAR key[kCfgListNameChars] = {};
    CfgFormatPresetKey(key, n, kind);
    return key;
}

// An empty suffix gives the key that holds the quality file's path, and "Name" gives the key of
// its display name.
std::u16string QualityKey(INT n, const char16_t* suffix) {
    WCHAR key[kCfgListNameChars] = {};
    CfgFormatQualityKey(key, n);
    return std::u16string(key) + suffix;
}

bool WriteMainFile(ExportState& s, const WCHAR* chosen, const WCHAR* mainPath) {
    const WCHAR* language = s.language.c_str();
    bool ok = WriteIni(language, u"NumDeficonfiles", InstDecimalText(s.presets), mainPath);
    // Keys count from 1 but file positions from 0. With the stem "Z000011", Deficonfiles1 names
    // "%sysdir%Z0000110.zsd". WritePresetFiles builds its targets with the same call, so both must
    // change together.
    for (INT i = 0; ok && i < s.presets; ++i) {
        ok = WriteIni(language, (u"Deficonfiles" + InstDecimalText(i + 1)).c_str(),
                      u"%sysdir%" + ListedName(s.presetStem, static_cast<DWORD>(i), u"zsd"),
                      mainPath);
    }
    ok = ok && WriteIni(language, u"NumDefqualityfiles", InstDecimalText(s.qualities), mainPath);
    for (INT i = 0; ok && i < s.qualities; ++i) {
        ok = WriteIni(language, (u"Defqualityfiles" + InstDecimalText(i + 1)).c_str(),
                      u"%sysdir%" + ListedName(s.qualityStem, static_cast<DWORD>(i), u"zsq"),
                      mainPath);
    }
    if (!ok || !CfgWriteSettingsFileHeader(mainPath, nullptr, s.ctx, language, nullptr, FALSE)) {
        return false;
    }
    WCHAR key[kIniValueChars] = {};
    CfgTransferItemRange(mainPath, kScenarioRangeWrite, s.ctx, language, key, kItemSecondRunFirstId,
                         kScenarioLastItem);
    CfgTransferItemRange(mainPath, kScenarioRangeWrite, s.ctx, language, key, kCfgFirstTrayNameItem,
                         kCfgLastTrayNameItem);

    // Each free size keeps its section name in the main file. CopySection fails on an empty or
    // missing section, so one counted size without a section fails the export.
    const INT sizes = static_cast<INT>(CfgGetFreeSizeSlotCount(s.ctx));
    ok = WriteIni(language, u"FreeSizeCount", InstDecimalText(sizes), mainPath);
    for (INT n = 0; ok && n < sizes; ++n) {
        WCHAR section[kCfgListNameChars] = {};
        CfgFormatFreeSizeSection(section, n, 0, s.ctx);
        ok = CopySection(section, s.driverIni.c_str(), section, mainPath, s.buffer);
    }
    // Stamps follow the same rule as the free sizes: the count is written first, then one section
    // for each, and an empty one ends the export.
    const INT stamps = CfgGetStampCount(s.ctx);
    ok = ok && WriteIni(language, u"StampCount", InstDecimalText(stamps), mainPath);
    for (INT n = 0; ok && n < stamps; ++n) {
        WCHAR section[kCfgListNameChars] = {};
        CfgFormatStampSection(section, n, 0, s.ctx);
        ok = CopySection(section, s.driverIni.c_str(), section, mainPath, s.buffer);
    }
    // DefaultZstName records the chosen file; InstFindListedScenario reads it back to tell which
    // file the scenario was saved with.
    return ok && InstWriteScenarioHeader(mainPath, s.ctx) &&
           WriteIni(kInstScenarioSection, u"DefaultZstName", chosen, mainPath);
}

bool WritePresetFiles(ExportState& s) {
    for (INT i = 0; i < s.presets; ++i) {
        // The slot finds the preset in the driver's ini file, and the position i names the target.
        // They differ as soon as an earlier preset was left out.
        const INT slot = s.presetSlots[static_cast<std::size_t>(i)];
        const std::u16string source = ReadIni(
            s.printer.c_str(), PresetKey(slot, kCfgPresetKeyPath).c_str(), s.driverIni.c_str());
        const std::u16string target =
            s.folder + ListedName(s.presetStem, static_cast<DWORD>(i), u"zsd");
        // The section changes its name on the way: it is read under the printer's name and written
        // under the language section.
        if (source.empty() || !CopySection(s.printer.c_str(), source.c_str(), s.language.c_str(),
                                           target.c_str(), s.buffer)) {
            // The last field is false here, for an entry that could not be copied, and true for
            // one that StartExport left out as another user's. Unlike that case, this one stops
            // the export.
            s.leftOut.push_back({true, slot, false});
            return false;
        }
        // The name and comment are kept in the driver's ini file and not taken from the preset's
        // own file, so they are added to the copy here.
        const std::u16string name = ReadIni(
            s.printer.c_str(), PresetKey(slot, kCfgPresetKeyName).c_str(), s.driverIni.c_str());
        const std::u16string comment = ReadIni(
            s.printer.c_str(), PresetKey(slot, kCfgPresetKeyComment).c_str(), s.driverIni.c_str());
        if (!WriteIni(s.language.c_str(), u"setname", name, target.c_str()) ||
            !WriteIni(s.language.c_str(), u"setcomment", comment, target.c_str())) {
            return false;
        }
        // These two sections are optional. CopySection returns false for an empty one, so its
        // result is not used and a preset without them is still exported.
        for (const WCHAR* rules : {u"condition", u"disable"}) {
            CopySection(rules, source.c_str(), rules, target.c_str(), s.buffer);
        }
        if (!InstWriteScenarioHeader(target.c_str(), s.ctx)) {
            return false;
        }
    }
    return true;
}

bool WriteQualityFiles(ExportState& s) {
    for (INT i = 0; i < s.qualities; ++i) {
        // Works as WritePresetFiles does, with the slot for reading and the position for naming,
        // but a quality has no comment and no rule sections.
        const INT slot = s.qualitySlots[static_cast<std::size_t>(i)];
        const std::u16string source =
            ReadIni(s.printer.c_str(), QualityKey(slot, u"").c_str(), s.driverIni.c_str());
        const std::u16string target =
            s.folder + ListedName(s.qualityStem, static_cast<DWORD>(i), u"zsq");
        if (source.empty() || !CopySection(s.printer.c_str(), source.c_str(), s.language.c_str(),
                                           target.c_str(), s.buffer)) {
            s.leftOut.push_back({false, slot, false});
            return false;
        }
        const std::u16string name =
            ReadIni(s.printer.c_str(), QualityKey(slot, u"Name").c_str(), s.driverIni.c_str());
        if (!WriteIni(s.language.c_str(), u"qualityname", name, target.c_str()) ||
            !InstWriteScenarioHeader(target.c_str(), s.ctx)) {
            return false;
        }
    }
    return true;
}

bool WriteListFile(ExportState& s, const WCHAR* chosen, const WCHAR* mainPath) {
    // The list file lies beside the chosen file and has its name with the extension "lst".
    WCHAR list[MAX_PATH + 1] = {};
    if (!InstMakeScenarioListPath(list, chosen, MAX_PATH)) {
        return true; // a chosen file without extension has no list file
    }
    bool ok = WriteIni(kInstScenarioSection, u"KAVOLZELPDriverFileList", u"1", list) &&
              WriteIni(kInstScenarioSection, u"DefaultZst", mainPath, list);
    // The number runs on through both loops. With two presets and one quality, OtherFiles1 and
    // OtherFiles2 are the presets and OtherFiles3 is the quality.
    INT n = 1;
    for (INT i = 0; ok && i < s.presets; ++i, ++n) {
        ok = WriteIni(kInstScenarioSection, (u"OtherFiles" + InstDecimalText(n)).c_str(),
                      s.folder + ListedName(s.presetStem, static_cast<DWORD>(i), u"zsd"), list);
    }
    for (INT i = 0; ok && i < s.qualities; ++i, ++n) {
        ok = WriteIni(kInstScenarioSection, (u"OtherFiles" + InstDecimalText(n)).c_str(),
                      s.folder + ListedName(s.qualityStem, static_cast<DWORD>(i), u"zsq"), list);
    }
    return ok && InstWriteScenarioHeader(list, s.ctx);
}

} // namespace

namespace {

// The state of an export of the main file's scenario; false when the
// arguments or the printer's lists cannot be read.
bool StartExport(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx, ExportState& s,
                 std::unique_ptr<WCHAR[]>& buffer) {
    if (InstIsEmptyText(chosen) || InstIsEmptyText(mainPath) || ctx == nullptr ||
        ctx->work == nullptr || ctx->settings == nullptr) {
        return false;
    }
    const std::u16string main = mainPath;
    const std::size_t fileAt = main.rfind(u'\\');
    // The main file is "Z<code>1.zsb": the stems are "Z<code>" and "Z<next>".
    if (fileAt == std::u16string::npos || main.size() - fileAt - 1 != 12) {
        return false;
    }
    // The buffer has two characters more than CopySection asks the profile call to fill, and it
    // starts zeroed. The unique_ptr of the caller owns it.
    buffer.reset(new (std::nothrow) WCHAR[kSectionChars + 2]());
    if (!buffer) {
        return false;
    }
    s.ctx = ctx;
    s.buffer = buffer.get();
    s.driverIni = CfgGetDriverIniPath(ctx);
    s.printer = CfgGetPrinterName(ctx);
    s.language = CfgGetLanguageSection(ctx);
    s.folder = main.substr(0, fileAt + 1);
    // The quality stem is the preset stem with its code counted up by one, which keeps the two
    // groups of names apart. From "Z00001Z1.zsb" the preset stem is "Z00001Z" and the quality stem
    // "Z000020". The leading "Z" is skipped by the + 1, as it is not part of the code.
    s.presetStem = main.substr(fileAt + 1, 1 + kCodeChars);
    s.qualityStem = s.presetStem;
    InstIncrementBase36Name(s.qualityStem.data() + 1);
    const INT presets = std::min(CfgGetPresetCount(ctx), kCfgPresetSlots);
    const INT qualities = CfgGetQualityCount(ctx);
    if (s.driverIni.empty() || s.printer.empty() || s.language.empty() || presets < 0 ||
        qualities < 0) {
        return false;
    }
    // The entries whose files this user may read; those of another user's
    // own are left out and told.
    const auto take = [&](bool preset, INT slot, const std::u16string& source,
                          std::vector<INT>* slots) {
        // Presets are judged by CfgIsPresetShown and qualities by whether their file may be read.
        // A quality without a path is not taken for another user's; it is kept, and
        // WriteQualityFiles then fails on it and records it.
        const bool another = preset
                                 ? CfgIsPresetShown(ctx, slot) == FALSE
                                 : !source.empty() && CfgUserMayReadFile(source.c_str()) == FALSE;
        if (another) {
            s.leftOut.push_back({preset, slot, true});
        } else {
            slots->push_back(slot);
        }
    };
    for (INT i = 0; i < presets; ++i) {
        take(true, i,
             ReadIni(s.printer.c_str(), PresetKey(i, kCfgPresetKeyPath).c_str(),
                     s.driverIni.c_str()),
             &s.presetSlots);
    }
    for (INT i = 0; i < qualities; ++i) {
        take(false, i, ReadIni(s.printer.c_str(), QualityKey(i, u"").c_str(), s.driverIni.c_str()),
             &s.qualitySlots);
    }
    // The counts now cover just the entries taken, so the exported files are numbered without
    // gaps. If slots 0 and 2 of three presets are taken, they become positions 0 and 1.
    s.presets = static_cast<INT>(s.presetSlots.size());
    s.qualities = static_cast<INT>(s.qualitySlots.size());
    return true;
}

bool WriteScenarioFiles(ExportState& s, const WCHAR* chosen, const WCHAR* mainPath) {
    // The chosen file itself receives only the scenario header; the settings go into the main file
    // and the files beside it.
    bool ok = InstWriteScenarioHeader(chosen, s.ctx) && WriteMainFile(s, chosen, mainPath) &&
              WritePresetFiles(s);
    FmScenarioEvent event{mainPath};
    // When any lock is set, an event follows the presets and another follows the qualities, both
    // with the main path. A failed step suppresses the events after it.
    if (ok && StgHasAnyLock(s.ctx)) {
        StgRaiseModuleEvent(s.ctx, kFmEventScenarioPresets, &event);
    }
    ok = ok && WriteQualityFiles(s);
    if (ok && StgHasAnyLock(s.ctx)) {
        StgRaiseModuleEvent(s.ctx, kFmEventScenarioQualities, &event);
    }
    return ok;
}

// kFiles leaves out the list file, kList writes nothing else, and kAll does both.
enum class ExportPart { kFiles, kList, kAll };

BOOL Export(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx, ExportPart part,
            std::vector<InstScenarioLeftOut>* leftOut = nullptr) {
    ExportState s{};
    std::unique_ptr<WCHAR[]> buffer;
    if (!StartExport(chosen, mainPath, ctx, s, buffer)) {
        return FALSE;
    }
    // Each file of the scenario is written whole, once, when its keys are
    // all known.
    zelp::platform::ProfileBeginDeferredWrites();
    // From the start of the deferred writes there is no early return, so each start is matched by
    // the end below.
    bool ok = part == ExportPart::kList || WriteScenarioFiles(s, chosen, mainPath);
    ok = ok && (part == ExportPart::kFiles || WriteListFile(s, chosen, mainPath));
    // The left-out entries are handed over even if the export failed, so the caller can name the
    // one that stopped it. If StartExport fails, the caller's vector is not changed.
    if (leftOut != nullptr) {
        *leftOut = s.leftOut;
    }
    // The end of the deferred writes stands first in the condition, so it also runs when ok is
    // already false. Success needs both.
    return zelp::platform::ProfileEndDeferredWrites() && ok ? TRUE : FALSE;
}

} // namespace

BOOL InstExportScenario(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx) {
    return Export(chosen, mainPath, ctx, ExportPart::kAll);
}

BOOL InstExportScenarioFiles(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx,
                             std::vector<InstScenarioLeftOut>* leftOut) {
    return Export(chosen, mainPath, ctx, ExportPart::kFiles, leftOut);
}

// The file names are not read from the folder but worked out again from the printer's current
// lists. The list file therefore matches the exported files only if the presets and qualities have
// not changed since.
BOOL InstWriteScenarioList(const WCHAR* chosen, const WCHAR* mainPath, SettingContext* ctx) {
    return Export(chosen, mainPath, ctx, ExportPart::kList);
}

// --- Delete -------------------------------------------------------------------------

BOOL InstDeleteScenarioFolder(const WCHAR* mainPath, SettingContext* ctx) {
    // The path must have the form of one of this printer's scenarios before anything is deleted.
    // The main file itself need not exist, so a half-written scenario can be removed too.
    if (InstIsEmptyText(mainPath) || !InstIsScenarioMainPath(mainPath, FALSE, ctx)) {
        return FALSE;
    }
    std::u16string folder = mainPath;
    folder.erase(folder.rfind(u'\\'));
    // The files go first, because RemoveDirectoryW removes only an empty folder. If something
    // remains in it, the result is FALSE.
    CfgDeleteFilesByPattern((folder + u"\\*.*").c_str());
    return RemoveDirectoryW(folder.c_str());
}

BOOL InstFindListedScenario(const WCHAR* chosen, WCHAR* main, WCHAR* savedWith,
                            SettingContext* ctx) {
    if (main == nullptr || savedWith == nullptr) {
        return FALSE;
    }
    // Both outputs are emptied before the first check that can fail, so the caller does not see
    // old text.
    main[0] = 0;
    savedWith[0] = 0;
    WCHAR list[MAX_PATH + 1] = {};
    if (!InstMakeScenarioListPath(list, chosen, MAX_PATH) || !CfgFileExists(list)) {
        return FALSE;
    }
    CfgReadIniString(kInstScenarioSection, u"DefaultZst", u"", main, MAX_PATH, list);
    // The path comes from a file on disk, so it is used only if it has the form of this printer's
    // scenarios. Otherwise it is cleared again and nothing is reported as found.
    if (!InstIsScenarioMainPath(main, FALSE, ctx)) {
        main[0] = 0;
        return FALSE;
    }
    // The result is TRUE even when the main file is gone; savedWith then stays empty, which tells
    // the two cases apart.
    if (CfgFileExists(main)) {
        CfgReadIniString(kInstScenarioSection, u"DefaultZstName", u"", savedWith, MAX_PATH, main);
    }
    return TRUE;
}

// Every path returns TRUE, including those with nothing to delete, so the result does not tell
// whether a scenario was removed.
BOOL InstDeleteScenario(const WCHAR* chosen, SettingContext* ctx) {
    WCHAR list[MAX_PATH + 1] = {};
    if (!InstMakeScenarioListPath(list, chosen, MAX_PATH) || !CfgFileExists(list)) {
        return TRUE;
    }
    WCHAR main[MAX_PATH + 1] = {};
    CfgReadIniString(kInstScenarioSection, u"DefaultZst", u"", main, MAX_PATH, list);
    // Only a list of one of this printer's own scenarios removes anything.
    if (!InstIsScenarioMainPath(main, TRUE, ctx)) {
        return TRUE;
    }
    // The folder is removed before the list file, since the list is what leads to the folder.
    InstDeleteScenarioFolder(main, ctx);
    CfgDeleteFile(list);
    return TRUE;
}
