// Printer data: the values of a printer's "PrinterDriverData" key and of its
// named keys, read by anyone who opened the printer and changed by its
// administrators.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/spooler/spooler_internal.h"

#include <cstring>
#include <string>
#include <vector>

using namespace zelp::platform;
using namespace zelp::platform::spool;

namespace {

// The key of printer data: "PrinterDriverData" or a named key of the printer.
DWORD DataKey(Session& s, const OpenPrinterRec& h, std::u16string_view keyName, bool create,
              KeyId& key) {
    if (keyName.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    // Reads and deletes only look the key up; a set asks for creation. ERROR_BAD_PATHNAME is
    // turned into ERROR_INVALID_PARAMETER for callers, and the other codes pass through unchanged.
    if (!create) {
        LONG rc = s.Find(h.printer, keyName, key);
        return rc == ERROR_BAD_PATHNAME || rc == ERROR_INVALID_PARAMETER ? ERROR_INVALID_PARAMETER
                                                                         : rc;
    }
    // Neither caller needs to know whether the key is new, so the flag ends here.
    bool created = false;
    return s.Create(h.printer, keyName, key, created);
}

// Reads one value for both getters. Resolve, DataKey and GetValue are chained through rc, so each
// runs only if the one before succeeded, and the outputs are written only once the value has been
// read.
DWORD GetData(HANDLE h, std::u16string_view keyName, LPCWSTR pValueName, LPDWORD pType,
              LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    // A null buffer is accepted only with nSize 0, which is how a caller asks for the size alone.
    if (!pValueName || !pcbNeeded || (!pData && nSize)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, h, rec);
    KeyId key = 0;
    if (rc == ERROR_SUCCESS) {
        rc = DataKey(s, rec, keyName, false, key);
    }
    DWORD type = 0;
    std::string data;
    if (rc == ERROR_SUCCESS) {
        rc = s.GetValue(key, pValueName, type, data);
    }
    // Size and type are filled in before the buffer is measured, so a short buffer still learns
    // what to bring: 10 bytes of data with nSize 4 give *pcbNeeded 10, ERROR_MORE_DATA and an
    // untouched pData.
    if (rc == ERROR_SUCCESS) {
        *pcbNeeded = static_cast<DWORD>(data.size());
        if (pType) {
            *pType = type;
        }
        if (nSize < data.size()) {
            rc = ERROR_MORE_DATA;
        } else if (!data.empty()) {
            // Reached only when the whole value fits. An empty value skips the copy because pData
            // may be null then.
            std::memcpy(pData, data.data(), data.size());
        }
    }
    SetLastError(rc);
    return rc;
}

// Sets or deletes one value for the four exported set and delete calls. With remove set, type,
// pData and cbData are not used. The result is both returned and left as the last error.
DWORD ChangeData(HANDLE h, std::u16string_view keyName, LPCWSTR pValueName, bool remove, DWORD type,
                 const BYTE* pData, DWORD cbData) {
    if (!pValueName || (!remove && !pData && cbData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, h, rec);
    // The right tested is the one recorded for the open handle. The test comes before Begin, so a
    // refused caller starts no transaction.
    if (rc == ERROR_SUCCESS && !(rec.access & PRINTER_ACCESS_ADMINISTER)) {
        rc = ERROR_ACCESS_DENIED;
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
        if (rc == ERROR_SUCCESS) {
            KeyId key = 0;
            // !remove is the create flag: a set makes a missing key, while a delete on a missing
            // key fails with the lookup's code.
            rc = DataKey(s, rec, keyName, !remove, key);
            if (rc == ERROR_SUCCESS) {
                rc = remove ? s.DeleteValue(key, pValueName)
                            : s.SetValue(key, pValueName, type, pData, cbData);
            }
            DWORD c = s.Commit();
            // An error from the change itself wins over whatever Commit returned.
            rc = rc != ERROR_SUCCESS ? rc : c;
        }
    }
    SetLastError(rc);
    return rc;
}

} // namespace

extern "C" {

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
    return GetData(hPrinter, kPrinterDataKey, pValueName, pType, pData, nSize, pcbNeeded);
}

// The key name comes from the caller here, and DataKey refuses an empty one.
DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    return GetData(hPrinter, View(pKeyName), pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
    return ChangeData(hPrinter, kPrinterDataKey, pValueName, false, Type, pData, cbData);
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                        LPBYTE pData, DWORD cbData) {
    return ChangeData(hPrinter, View(pKeyName), pValueName, false, Type, pData, cbData);
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
    return ChangeData(hPrinter, kPrinterDataKey, pValueName, true, 0, nullptr, 0);
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
    return ChangeData(hPrinter, View(pKeyName), pValueName, true, 0, nullptr, 0);
}

// Collects the values first and packs them afterwards, because the array of fixed records must be
// sized before a name or data block can be placed.
DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
    DWORD rc = ERROR_SUCCESS;
    if (!pcbEnumValues || !pnEnumValues || (!pEnumValues && cbEnumValues)) {
        rc = ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenPrinterRec rec;
    KeyId key = 0;
    if (rc == ERROR_SUCCESS) {
        rc = Resolve(s, hPrinter, rec);
    }
    if (rc == ERROR_SUCCESS) {
        rc = DataKey(s, rec, View(pKeyName), false, key);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return rc;
    }
    struct Entry {
        std::u16string name;
        DWORD type;
        std::string data;
    };
    std::vector<Entry> entries;
    Entry e;
    // Indexes run from 0 until the first call that does not succeed. e is reused for each call, so
    // push_back must copy it.
    for (DWORD i = 0; s.ValueAt(key, i, e.name, e.type, &e.data) == ERROR_SUCCESS; ++i) {
        entries.push_back(e);
    }
    const size_t each = sizeof(PRINTER_ENUM_VALUESW);
    Packer p(each * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Offset of this value's record, used by ZELP_AT: for i = 2 it is two records into the
        // array.
        size_t base = i * each;
        p.String(ZELP_AT(PRINTER_ENUM_VALUESW, pValueName), entries[i].name);
        // Counted in bytes with the terminator: a name of 4 characters gives (4 + 1) * 2 = 10.
        p.Put(ZELP_AT(PRINTER_ENUM_VALUESW, cbValueName),
              static_cast<DWORD>((entries[i].name.size() + 1) * 2));
        p.Put(ZELP_AT(PRINTER_ENUM_VALUESW, dwType), entries[i].type);
        p.Block(ZELP_AT(PRINTER_ENUM_VALUESW, pData), entries[i].data, 8);
        p.Put(ZELP_AT(PRINTER_ENUM_VALUESW, cbData), static_cast<DWORD>(entries[i].data.size()));
    }
    *pnEnumValues = 0;
    // The count was zeroed just before, so a caller whose buffer is too short sees no entries and
    // only the size it needs.
    if (!p.Emit(pEnumValues, cbEnumValues, pcbEnumValues)) {
        SetLastError(ERROR_MORE_DATA);
        return ERROR_MORE_DATA;
    }
    *pnEnumValues = static_cast<DWORD>(entries.size());
    return ERROR_SUCCESS;
}

} // extern "C"
