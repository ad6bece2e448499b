// The spooler's forms: the built-in forms every server has, and the forms
// an administrator of the print server adds with AddFormW.  A server keeps
// its added forms in its machine hive under
// SYSTEM\CurrentControlSet\Control\Print\Forms, one REG_BINARY value per
// form named by the form: its size and imageable area (six 32-bit numbers,
// thousandths of a millimetre), the order it was added in and its flags.
// Every process of the machine sees them.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/spooler/spooler_hive.h"
#include "platform/spooler/spooler_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace zelp::platform;
using regstore::KeyId;
using regstore::Session;

namespace {

// The built-in forms, in the order of the paper numbers of device modes
// (DMPAPER_LETTER = 1 ...), sizes in thousandths of a millimetre.
struct BuiltInForm {
    const char16_t* name;
    LONG cx, cy;
};
// Entry i stands for paper number i + 1: A4 is the ninth entry and DMPAPER_A4 is 9. The two
// Reserved entries hold places 48 and 49, so taking one out, or inserting a form in the middle,
// would shift the number of every form after it.
constexpr BuiltInForm kBuiltInForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
    {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400},
    {u"15x11", 381000, 279400},
    {u"Envelope Invite", 220000, 220000},
    {u"Reserved48", 1000, 1000},
    {u"Reserved49", 1000, 1000},
    {u"Letter Extra", 241300, 304800},
    {u"Legal Extra", 241300, 381000},
    {u"Tabloid Extra", 296926, 457200},
    {u"A4 Extra", 235458, 322326},
    {u"Letter Transverse", 215900, 279400},
    {u"A4 Transverse", 210000, 297000},
    {u"Letter Extra Transverse", 241300, 304800},
    {u"Super A", 227000, 356000},
    {u"Super B", 305000, 487000},
    {u"Letter Plus", 215900, 322326},
    {u"A4 Plus", 210000, 330000},
    {u"A5 Transverse", 148000, 210000},
    {u"B5 (JIS) Transverse", 182000, 257000},
    {u"A3 Extra", 322000, 445000},
    {u"A5 Extra", 174000, 235000},
    {u"B5 (ISO) Extra", 201000, 276000},
    {u"A2", 420000, 594000},
    {u"A3 Transverse", 297000, 420000},
    {u"A3 Extra Transverse", 322000, 445000},
    {u"Japanese Double Postcard", 200000, 148000},
    {u"A6", 105000, 148000},
};

constexpr std::u16string_view kFormsPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
// Counted in UTF-16 units without the terminating null. It is checked when a form is added and
// again when one is read back, so lowering it would hide stored forms with longer names.
constexpr std::size_t kMaxFormName = 31;
// Eight 32-bit numbers of 4 bytes each. It must stay in step with the arrays in Stored and
// FromStored, since a value of another length is not taken for a form.
constexpr std::size_t kStoredSize = 32;

// A form in memory, built-in or added. It owns its name, so it stays usable after the session or
// the caller's buffer it was read from is gone.
struct Form {
    std::u16string name;
    DWORD flags = FORM_USER;
    SIZEL size{};
    RECTL area{};
    // Place among the added forms. Built-in forms leave it at 0, because their order comes from
    // the table.
    DWORD order = 0;
};

using zelp::platform::spool::Fail;

// Compares unit by unit after folding case, so "letter" matches "Letter". Adding, finding and
// deleting all go through here and so agree on which names are the same.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i])) {
            return false;
        }
    }
    return true;
}

// The answer points into the constant table: it stays valid for good and must not be freed. Null
// means the name is not built in.
const BuiltInForm* FindBuiltIn(std::u16string_view name) {
    for (const BuiltInForm& f : kBuiltInForms) {
        if (SameName(name, f.name)) {
            return &f;
        }
    }
    return nullptr;
}

Form FromBuiltIn(const BuiltInForm& f) {
    Form out;
    out.name = f.name;
    out.flags = FORM_BUILTIN;
    out.size = {f.cx, f.cy};
    // A built-in form has no margins: the area of A4 is 0, 0, 210000, 297000, the whole sheet.
    out.area = {0, 0, f.cx, f.cy};
    return out;
}

// Lays out the numbers in the machine's own byte order, in the sequence FromStored reads them:
// size, left, top, right, bottom, order, flags. Changing the sequence would misread forms already
// in the hive.
std::string Stored(const Form& f) {
    const std::int32_t n[8] = {f.size.cx,
                               f.size.cy,
                               f.area.left,
                               f.area.top,
                               f.area.right,
                               f.area.bottom,
                               static_cast<std::int32_t>(f.order),
                               static_cast<std::int32_t>(FORM_USER)};
    // The length is passed because small numbers contain zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(n), sizeof n);
}

// A stored value that is a form; anything else under the key is passed by.
bool FromStored(const std::u16string& name, DWORD type, const std::string& data, Form& f) {
    // The length test has to come before the copy below, which reads all 32 bytes whatever the
    // value holds.
    if (type != REG_BINARY || data.size() != kStoredSize || name.empty() ||
        name.size() > kMaxFormName) {
        return false;
    }
    std::int32_t n[8];
    std::memcpy(n, data.data(), sizeof n);
    f.name = name;
    // The eighth stored number is not read: a form from the hive counts as a user form whatever
    // its flags say.
    f.flags = FORM_USER;
    f.size = {n[0], n[1]};
    f.area = {n[2], n[3], n[4], n[5]};
    f.order = static_cast<DWORD>(n[6]);
    return true;
}

// The server's added forms in the order they were added.
DWORD UserForms(Session& s, HANDLE printer, std::vector<Form>& forms) {
    KeyId hive = 0, key = 0;
    // Only the lookup of the hive can make this function fail, and it does so before anything is
    // appended to forms.
    DWORD rc = SpoolServerHive(s, printer, hive);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (s.Find(hive, kFormsPath, key) != ERROR_SUCCESS) {
        return ERROR_SUCCESS; // none added yet
    }
    std::u16string name;
    DWORD type = 0;
    std::string data;
    // The index counts values, not forms, so a value that is passed by still moves it on. The loop
    // ends at the first index that gives no value.
    for (DWORD i = 0; s.ValueAt(key, i, name, type, &data) == ERROR_SUCCESS; ++i) {
        Form f;
        if (FromStored(name, type, data, f)) {
            forms.push_back(std::move(f));
        }
    }
    // The registry lists values in its own order, so the order saved with each form decides. Forms
    // with equal numbers keep the sequence in which they were listed.
    std::stable_sort(forms.begin(), forms.end(),
                     [](const Form& a, const Form& b) { return a.order < b.order; });
    return ERROR_SUCCESS;
}

// The size of one form's record and name.
std::size_t Bytes(const Form& f) {
    // The name counts with its terminating null: "A4" takes (2 + 1) * 2 = 6 bytes after its
    // record. Pack writes exactly the sum of these sizes, so both must change together.
    return sizeof(FORM_INFO_1W) + (f.name.size() + 1) * sizeof(WCHAR);
}

// Writes the records, then the names after all of them.
void Pack(const std::vector<Form>& forms, LPBYTE out) {
    // The caller must have checked that out holds the sum of Bytes over all forms; nothing is
    // checked here. With two forms, "A4" and "Letter", the names start 2 records in and 6 bytes
    // after that.
    BYTE* text = out + forms.size() * sizeof(FORM_INFO_1W);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const Form& f = forms[i];
        const std::size_t bytes = (f.name.size() + 1) * sizeof(WCHAR);
        std::memcpy(text, f.name.c_str(), bytes);
        FORM_INFO_1W record{};
        record.Flags = f.flags;
        // The pointer leads into the caller's own buffer, so the record is only good while that
        // buffer stays where it is.
        record.pName = reinterpret_cast<LPWSTR>(text);
        record.Size = f.size;
        record.ImageableArea = f.area;
        // Copied rather than written through a cast pointer, as a byte buffer need not be aligned
        // for the structure.
        std::memcpy(out + i * sizeof(FORM_INFO_1W), &record, sizeof record);
        text += bytes;
    }
}

bool ValidName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxFormName) {
        return false;
    }
    for (char16_t c : name) {
        if (c < 0x20) {
            return false;
        }
    }
    std::string utf8;
    // The converted text is dropped; only whether the name can be converted matters.
    return Utf16ToUtf8(name, utf8);
}

bool ValidSize(const SIZEL& size, const RECTL& area) {
    // The area must have some width and height and lie within the sheet. Its edges may touch the
    // sheet's: on a sheet 100000 wide a right edge of 100000 passes and 100001 does not.
    return size.cx > 0 && size.cy > 0 && area.left >= 0 && area.top >= 0 &&
           area.left < area.right && area.top < area.bottom && area.right <= size.cx &&
           area.bottom <= size.cy;
}

// A change of the server's forms: the caller holds the print server's
// administer right, and the handle is an open printer.
DWORD MayChangeForms(Session& s, HANDLE printer, KeyId& hive) {
    // The handle is looked at first, so a bad handle is reported as such even to a caller who is
    // no administrator.
    DWORD rc = SpoolServerHive(s, printer, hive);
    if (rc == ERROR_SUCCESS && !Facts().administrator) {
        rc = ERROR_ACCESS_DENIED;
    }
    return rc;
}

// Every form of the printer's server at a level the caller may ask for:
// the built-in forms, then the added ones.
DWORD AllForms(HANDLE printer, DWORD level, std::vector<Form>& all) {
    Session s;
    std::vector<Form> added;
    DWORD rc = s.status() != ERROR_SUCCESS ? s.status() : UserForms(s, printer, added);
    // The level is judged after the handle, so a call with both wrong reports the handle. On any
    // error, all is left as it came.
    if (rc == ERROR_SUCCESS && level != 1) {
        rc = ERROR_INVALID_LEVEL;
    }
    if (rc == ERROR_SUCCESS) {
        // GetFormW takes the first match, so with the built-in forms in front, a stored form of
        // the same name cannot hide one.
        for (const BuiltInForm& f : kBuiltInForms) {
            all.push_back(FromBuiltIn(f));
        }
        all.insert(all.end(), added.begin(), added.end());
    }
    return rc;
}

} // namespace

extern "C" {

BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed,
                LPDWORD returned) {
    if (needed == nullptr || returned == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *returned = 0;
    std::vector<Form> all;
    const DWORD rc = AllForms(printer, level, all);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    std::size_t total = 0;
    for (const Form& f : all) {
        total += Bytes(f);
    }
    *needed = static_cast<DWORD>(total);
    // The size needed is already set here, so a caller may ask with a null buffer first, then call
    // again with one that large. The count returned stays 0 until the records are written.
    if (forms == nullptr || size < total) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    Pack(all, forms);
    *returned = static_cast<DWORD>(all.size());
    return TRUE;
}

BOOL GetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form, DWORD size,
              LPDWORD needed) {
    if (needed == nullptr || formName == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::u16string_view name(formName);
    // Holds one form at most; it is a vector so that Pack can serve both calls.
    std::vector<Form> all, found;
    const DWORD rc = AllForms(printer, level, all);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    for (const Form& f : all) {
        if (found.empty() && SameName(f.name, name)) {
            found.push_back(f);
        }
    }
    if (found.empty()) {
        return Fail(ERROR_INVALID_FORM_NAME);
    }
    *needed = static_cast<DWORD>(Bytes(found[0]));
    if (form == nullptr || size < *needed) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    Pack(found, form);
    return TRUE;
}

BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form) {
    Session s;
    KeyId hive = 0;
    // Handle and rights come before the arguments: a caller without the right gets access denied
    // even for a wrong level or a null form.
    DWORD rc = s.status() != ERROR_SUCCESS ? s.status() : MayChangeForms(s, printer, hive);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    if (level != 1) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    if (form == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    FORM_INFO_1W info;
    // Only the structure is copied; pName still points to the caller's text until f.name takes its
    // own copy. The caller's Flags are not used, and the form is stored as a user form.
    std::memcpy(&info, form, sizeof info);
    if (info.pName == nullptr || !ValidName(info.pName)) {
        return Fail(ERROR_INVALID_FORM_NAME);
    }
    if (!ValidSize(info.Size, info.ImageableArea)) {
        return Fail(ERROR_INVALID_FORM_SIZE);
    }
    Form f;
    f.name = info.pName;
    f.size = info.Size;
    f.area = info.ImageableArea;
    // The built-in forms are not in the hive, so the search through the added forms below would
    // not meet them.
    if (FindBuiltIn(f.name)) {
        return Fail(ERROR_FILE_EXISTS);
    }
    // Begun before the forms are read, so that the duplicate check, the order number and the write
    // belong to one transaction. Reading first would let another process add the same name in
    // between.
    rc = s.Begin();
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    std::vector<Form> added;
    rc = UserForms(s, printer, added);
    for (const Form& other : added) {
        if (SameName(other.name, f.name)) {
            rc = ERROR_FILE_EXISTS;
        }
        // One past the highest order in use: after 0, 1 and 4 the new form gets 5, so gaps left by
        // deleted forms are not filled. The first form gets 0.
        f.order = std::max(f.order, other.order + 1);
    }
    KeyId key = 0;
    bool created = false;
    if (rc == ERROR_SUCCESS) {
        // The first form added to a server finds no Forms key yet, as UserForms allows for.
        rc = s.Create(hive, kFormsPath, key, created);
    }
    if (rc == ERROR_SUCCESS) {
        const std::string bytes = Stored(f);
        rc = s.SetValue(key, f.name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc); // the session rolls back
    }
    rc = s.Commit();
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL DeleteFormW(HANDLE printer, LPWSTR formName) {
    Session s;
    KeyId hive = 0;
    DWORD rc = s.status() != ERROR_SUCCESS ? s.status() : MayChangeForms(s, printer, hive);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    if (formName == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::u16string_view name(formName);
    if (FindBuiltIn(name)) {
        return Fail(ERROR_INVALID_PARAMETER); // the built-in forms stay
    }
    rc = s.Begin();
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    std::vector<Form> added;
    rc = UserForms(s, printer, added);
    // When UserForms failed, the list is empty and the search ends at end(); the test below then
    // keeps the first error instead of reporting an unknown form.
    auto it = std::find_if(added.begin(), added.end(),
                           [&](const Form& f) { return SameName(f.name, name); });
    if (rc == ERROR_SUCCESS && it == added.end()) {
        rc = ERROR_INVALID_FORM_NAME;
    }
    KeyId key = 0;
    if (rc == ERROR_SUCCESS) {
        rc = s.Find(hive, kFormsPath, key);
    }
    if (rc == ERROR_SUCCESS) {
        // Deletes by the stored spelling, which may differ in case from the caller's. The iterator
        // is valid here, because rc would hold an error had nothing matched.
        rc = s.DeleteValue(key, it->name);
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    rc = s.Commit();
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

} // extern "C"
