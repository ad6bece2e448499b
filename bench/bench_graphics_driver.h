// The graphics driver as the engine loads it for a benchmark's printer: the
// output module in the spooler's driver folder, the settings library serving
// the graphics driver and the driver's module handle set; put back at the end.
// Made after the benchmark's machine (BenchPrinterMachine), so that the
// driver folder is that machine's.
#pragma once

#include "build_paths.h"
#include "description/host_library.h"
#include "graphics/gr_pdev.h"
#include "platform/kernel/machine.h"

#include <filesystem>
#include <string>

struct BenchGraphicsDriver {
    HMODULE saved = grModule;

    BenchGraphicsDriver() {
        std::string dir;
        zelp::platform::MapPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", dir);
        std::filesystem::copy_file(ZELP_BINARY_DIR "/lib/libzloutput.so", dir + "/ZLOUTPUT.DLL",
                                   std::filesystem::copy_options::overwrite_existing);
        DscSetHostLibrary(kDscHostGraphics);
        grModule = reinterpret_cast<HMODULE>(&grModule);
    }
    ~BenchGraphicsDriver() {
        grModule = saved;
        DscSetHostLibrary(kDscHostInterface);
    }
    BenchGraphicsDriver(const BenchGraphicsDriver&) = delete;
    BenchGraphicsDriver& operator=(const BenchGraphicsDriver&) = delete;
};
