// Fuzz target: the compiled description file beside a printer's
// description as any process may have left it, read through the road every
// context takes (process cache, compiled file with its size and time
// checks, image check, else a fresh compile), then read through the views.
//
// Input: one control byte (bits 0-1: the compiled file newer than, as old
// as, or older than the description), then the compiled file's bytes.
#include "description/desc_cache.h"
#include "description/desc_image.h"
#include "description/desc_image_dump.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/item_table.h"
#include "settings/setting_context.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char16_t* kBcsFile = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.BCS";
constexpr const char16_t* kDataFile = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZLP186.ZPD";

void SetTime(const std::string& host, std::time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, host.c_str(), times, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HANDLE printer = zelp::fuzz::SamplePrinter();
    if (size == 0) {
        return 0;
    }
    const int age = data[0] % 3; // 0 newer, 1 as old, 2 older
    ++data;
    --size;
    zelp::fuzz::Plant(kBcsFile, data, size);
    const std::time_t base = 1700000000;
    SetTime(zelp::fuzz::Host(kDataFile), base);
    SetTime(zelp::fuzz::Host(kBcsFile), age == 0 ? base + 10 : (age == 1 ? base : base - 10));

    DscFreeImageCache();
    WorkArea work{};
    SettingContext ctx{};
    ctx.printer = ctx.driverPrinter = printer;
    ctx.work = &work;
    work.useMutex = 1;
    if (const DescImage* image = DscLoadDescription(&ctx)) {
        (void)DscDumpImage(image);
        for (DWORD id = 0; id <= kItemLastId; ++id) {
            if (DscNodeView node = DscImageSlot(image, id)) {
                for (DscOptionView o = node.options(); o; o = o.next()) {
                    (void)o.command();
                }
            }
        }
    }
    DscFreeImageCache();
    return 0;
}
