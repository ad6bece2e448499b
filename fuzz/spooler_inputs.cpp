// Fuzz target: what the spooler takes from its callers and from storage:
// the device mode inside PRINTER_INFO_2 (handed to SetPrinterW, and as any
// program may have left it stored for GetPrinterW), the dependent-files
// list of DRIVER_INFO_3, and printer-data values written and read back.
//
// Input: one control byte picking the road, then its bytes.  A device mode
// handed to SetPrinterW carries no size: the caller guarantees that it holds
// its header and the dmSize + dmDriverExtra bytes it claims, so an input
// that does not is no call a caller can make.  A dependent-files list ends
// with its two zero characters as the structure requires.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/private_devmode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using zelp::fuzz::SamplePrinter;

// GetPrinterW level 2 into a buffer of exactly the needed size; a device
// mode it returns lies inside that buffer with all the bytes it claims.
void ReadBackPrinter(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) {
        return;
    }
    std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
    if (!GetPrinterW(printer, 2, buffer.get(), needed, &needed)) {
        return;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
    if (info->pDevMode == nullptr) {
        return;
    }
    const BYTE* dm = reinterpret_cast<const BYTE*>(info->pDevMode);
    const BYTE* end = buffer.get() + needed;
    if (dm < buffer.get() || dm + kDevmodeHeaderEnd > end ||
        dm + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra > end ||
        info->pDevMode->dmSize < kDevmodeHeaderEnd) {
        std::abort(); // a caller would read past the buffer
    }
    (void)StgIsDevmodeExact(dm, static_cast<std::size_t>(end - dm));
}

void SetDevmode(HANDLE printer, const std::uint8_t* data, std::size_t size) {
    if (size < kDevmodeHeaderEnd) {
        return;
    }
    std::unique_ptr<BYTE[]> dm(new BYTE[size]);
    std::memcpy(dm.get(), data, size);
    const auto* header = reinterpret_cast<const DEVMODEW*>(dm.get());
    if (std::size_t{header->dmSize} + header->dmDriverExtra > size) {
        return;
    }
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> current(needed);
    if (!GetPrinterW(printer, 2, current.data(), needed, &needed)) {
        return;
    }
    PRINTER_INFO_2W info;
    std::memcpy(&info, current.data(), sizeof info);
    info.pDevMode = reinterpret_cast<LPDEVMODEW>(dm.get());
    info.pSecurityDescriptor = nullptr;
    (void)SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0);
    ReadBackPrinter(printer);
}

void PlantStoredDevmode(HANDLE printer, const std::uint8_t* data, std::size_t size) {
    HKEY key = nullptr;
    std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
    path += zelp::fuzz::kPrinterName;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        std::abort();
    }
    std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
    if (size != 0) {
        std::memcpy(bytes.get(), data, size);
    }
    (void)RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, bytes.get(),
                         static_cast<DWORD>(size));
    RegCloseKey(key);
    ReadBackPrinter(printer);
}

void AddDriverWithDependents(const std::uint8_t* data, std::size_t size) {
    std::u16string list = zelp::fuzz::Utf16Of(data, size);
    list.push_back(u'\0');
    list.push_back(u'\0');
    (void)zelp::fuzz::AddDriver(u"ZELP Fuzz", list);
}

// Input: type byte, name length byte, the name (UTF-16), then the data.
void PrinterDataRoundTrip(HANDLE printer, const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return;
    }
    const DWORD type = data[0] % 12;
    const std::size_t nameBytes = std::min<std::size_t>(data[1], size - 2);
    std::u16string name = zelp::fuzz::Utf16Of(data + 2, nameBytes);
    const std::uint8_t* value = data + 2 + nameBytes;
    const std::size_t valueSize = size - 2 - nameBytes;
    std::unique_ptr<BYTE[]> bytes(new BYTE[valueSize]);
    if (valueSize != 0) {
        std::memcpy(bytes.get(), value, valueSize);
    }
    if (SetPrinterDataW(printer, name.data(), type, bytes.get(), static_cast<DWORD>(valueSize)) !=
        ERROR_SUCCESS) {
        return;
    }
    DWORD storedType = 0, needed = 0;
    (void)GetPrinterDataW(printer, name.data(), &storedType, nullptr, 0, &needed);
    std::unique_ptr<BYTE[]> back(new BYTE[needed]);
    if (GetPrinterDataW(printer, name.data(), &storedType, back.get(), needed, &needed) !=
            ERROR_SUCCESS ||
        needed != valueSize || (valueSize != 0 && std::memcmp(back.get(), value, valueSize) != 0)) {
        std::abort(); // a value does not come back as it was written
    }
    DWORD count = 0;
    needed = 0;
    (void)EnumPrinterDataExW(printer, u"PrinterDriverData", nullptr, 0, &needed, &count);
    std::unique_ptr<BYTE[]> all(new BYTE[needed]);
    (void)EnumPrinterDataExW(printer, u"PrinterDriverData", all.get(), needed, &needed, &count);
    (void)DeletePrinterDataW(printer, name.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HANDLE printer = SamplePrinter();
    if (size == 0) {
        return 0;
    }
    const std::uint8_t road = data[0] % 4;
    ++data;
    --size;
    switch (road) {
    case 0:
        SetDevmode(printer, data, size);
        break;
    case 1:
        PlantStoredDevmode(printer, data, size);
        break;
    case 2:
        AddDriverWithDependents(data, size);
        break;
    default:
        PrinterDataRoundTrip(printer, data, size);
        break;
    }
    return 0;
}
