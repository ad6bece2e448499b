// Fuzz target: descriptions compiled from their files as a printer's
// driver installs them, with the system vocabulary or a small one of
// another shape, several files one after the other in one process; every
// compiled description is flattened, and the image the compiler wrote must
// pass the check that images read from disk pass, then be relocated and
// read through every view.
//
// Input: one control byte (bit 0: the small vocabulary), then up to three
// description files separated by a line "*%%FILE%%".
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "description/desc_image_dump.h"
#include "description/desc_vocabulary.h"
#include "fuzz/support/fuzz_machine.h"
#include "settings/item_table.h"
#include "settings/library_memory.h"
#include "tests/description/test_vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kSeparator = "\n*%%FILE%%\n";

void CompileFile(const std::u16string& path, const DscVocabulary* vocabulary) {
    WCHAR version[15] = {};
    DscProbeFileVersion(path.c_str(), version);
    DscCompileListing listing{};
    DescParseState* state = DscCompileDescription(path.c_str(), vocabulary, &listing);
    if (state == nullptr) {
        return;
    }
    DWORD size = 0;
    void* image = DscBuildImage(state, &size);
    if (image == nullptr) {
        return;
    }
    DscRelocationPlan plan{};
    const char* reason = nullptr;
    if (!DscCheckImage(image, size, &plan, &reason)) {
        std::abort(); // the compiler wrote an image its own reader refuses
    }
    DscApplyRelocation(image, &plan);
    const auto* relocated = static_cast<const DescImage*>(image);
    (void)DscDumpImage(relocated);
    for (DWORD id = 0; id <= kItemLastId; ++id) {
        if (DscNodeView node = DscImageSlot(relocated, id)) {
            for (DscOptionView o = node.options(); o; o = o.next()) {
                (void)o.command();
            }
        }
    }
    DscFreeMemory(image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    const DscVocabulary* vocabulary =
        (data[0] & 1) != 0 ? &zelp::test::FixtureVocabulary().table : nullptr;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    for (int file = 0; file < 3 && (file == 0 || !rest.empty()); ++file) {
        const std::size_t cut = file == 2 ? std::string_view::npos : rest.find(kSeparator);
        const std::string_view text = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view()
                                             : rest.substr(cut + kSeparator.size());
        const std::u16string path =
            u"C:\\FuzzDescriptions\\FILE" + std::u16string(1, u'0' + file) + u".ZPD";
        zelp::fuzz::Plant(path, text.data(), text.size());
        CompileFile(path, vocabulary);
    }
    return 0;
}
