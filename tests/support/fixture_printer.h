// A driver whose files a test has put in the spooler's driver folder,
// installed as the spooler installs one (its files copied into the
// version folder), and a printer of it on the port FILE:.
#pragma once

#include "platform/spooler/spooler.h"

#include <string>

namespace zelp::test {

// A printer of the driver (named, with its data, graphics, interface and
// help files; no help file when empty): its handle (the caller closes it),
// or null when the driver or the printer cannot be added.
inline HANDLE AddFixturePrinter(std::u16string printer, std::u16string driver,
                                std::u16string dataFile, std::u16string driverPath = u"zelpgr.dll",
                                std::u16string configFile = u"zelpui.dll",
                                std::u16string helpFile = {}) {
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = dataFile.data();
    info.pConfigFile = configFile.data();
    info.pHelpFile = helpFile.empty() ? nullptr : helpFile.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
        return nullptr;
    std::u16string port = u"FILE:";
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pPortName = port.data();
    p.pDriverName = driver.data();
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
}

} // namespace zelp::test
