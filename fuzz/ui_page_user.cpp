// Fuzz target: a random user on the sample printer's pages.  Input: the
// first byte picks the page; then every three bytes are one action (what,
// on which control, with which value): clicks, right clicks, mouse moves,
// selections, typing, keys, focus, scrolls, time passing (timers), held
// buttons, clicks at points of pictures (tray hot spots),
// choices written through the change handling, tooltips, OK, Cancel and
// Apply, with the message boxes they open answered by the next byte.
// After every action the window tree must agree with the settings (hidden
// controls greyed and invisible, greyed ones disabled), and when the page
// closes the settings history must be back where it was when it opened.
#include "build_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "fuzz/support/fuzz_machine.h"
#include "host/ui_page_script.h"
#include "platform/kernel/module.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <string>

namespace {

constexpr WORD kPages[] = {1001, 1002, 1003, 1004, 1005, 1006, 1011,
                           1017, 4024, 4031, 1007, 1065, 4001, 1038};
constexpr const char* kKeys[] = {"RETURN", "ESCAPE", "TAB", "SPACE", "UP", "DOWN", "F1"};
constexpr const char* kScrolls[] = {"LINEUP", "LINEDOWN", "PAGEUP", "PAGEDOWN", "TOP", "BOTTOM"};
constexpr const char* kAnswers[] = {"OK", "CANCEL", "YES", "NO"};

SettingContext* gContext = nullptr;
SettingsBlock* gStart = nullptr;

std::string ReadSource(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

zelp::host::PageScriptStep Step(const std::string& text) {
    zelp::host::PageScriptStep step;
    step.text = text;
    std::size_t space = text.find(' ');
    step.verb = text.substr(0, space);
    while (space != std::string::npos) {
        const std::size_t next = text.find(' ', space + 1);
        step.args.push_back(
            text.substr(space + 1, next == std::string::npos ? next : next - space - 1));
        space = next;
    }
    return step;
}

std::string Action(std::uint8_t what, WORD control, std::uint8_t value) {
    const std::string id = std::to_string(control);
    switch (what % 17) {
    case 0:
        return "click " + id;
    case 1:
        return "rclick " + id;
    case 2:
        return "move " + id;
    case 3:
        return "select " + id + " " + std::to_string(value);
    case 4:
        return "type " + id + " x" + std::to_string(value);
    case 5:
        return std::string("key ") + kKeys[value % std::size(kKeys)];
    case 6:
        return "focus " + id;
    case 7:
        return "scroll " + id + " " + kScrolls[value % std::size(kScrolls)];
    case 8:
        return "wait " + std::to_string(value * 10);
    case 9:
    case 10:
        return "set " + id + " " + std::to_string(value);
    case 11:
        return "hover " + id;
    case 12:
        return value % 4 == 0 ? "ok" : "apply";
    case 13:
        return "cancel";
    case 14:
        return "f1 " + id;
    case 15:
        return "hold " + id + " " + std::to_string(value * 4);
    default:
        return "clickat " + id + " " + std::to_string(value % 16 * 8) + " " +
               std::to_string(value / 16 * 8);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HANDLE printer =
        zelp::fuzz::SamplePrinter(ReadSource(ZELP_SOURCE_DIR "/data/sample/ZLP186.ZPD"));
    if (printer == nullptr)
        std::abort();
    const std::string module = ReadSource(ZELP_BINARY_DIR "/lib/ZL186RUS.DLL");
    zelp::fuzz::Plant(u"C:\\Windows\\Temp\\ZL186RUS.DLL", module);
    StgFlushContextCaches(TRUE);
    gContext = StgOpenContextLoadMode(printer, printer, nullptr, 1, kKindGeneral);
    if (gContext == nullptr || gContext->settings == nullptr)
        std::abort();
    UiFreeResourceDlls(gContext);
    gContext->resourceDll = LoadLibraryW(u"C:\\Windows\\Temp\\ZL186RUS.DLL");
    if (gContext->resourceDll == nullptr)
        std::abort();
    UiBindControls(gContext, nullptr);
    gStart = new SettingsBlock(*gContext->settings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (gContext == nullptr || size == 0)
        return 0;
    // Every user starts from the same settings.
    *gContext->settings = *gStart;
    UiClearItemChanges(gContext);
    std::span<PageRecord> pages(gContext->pages.first, gContext->pages.count);
    PageRecord* page = StgFindPage(pages, UiPageFromNumber(kPages[data[0] % std::size(kPages)]));
    if (page == nullptr || page->controlCount <= 0)
        return 0;
    {
        zelp::host::PageSession session(gContext, page);
        if (!session.open())
            return 0;
        for (std::size_t i = 1; i + 2 < size && !session.closed(); i += 3) {
            const WORD control = page->controls[data[i + 1] % page->controlCount].controlId;
            const std::uint8_t value = data[i + 2];
            const zelp::host::PageScriptStep step = Step(Action(data[i], control, value));
            std::vector<zelp::host::PageScriptStep> answers;
            if (i + 3 < size)
                answers.push_back(Step(std::string("answer \"\" ") +
                                       kAnswers[data[i + 3] % std::size(kAnswers)]));
            std::string report, why;
            session.Play(step, answers, report, why);
            const std::string disagreement = session.CheckAgreement();
            if (!disagreement.empty()) {
                std::fprintf(stderr, "after \"%s\": %s\n", step.text.c_str(), disagreement.c_str());
                std::abort();
            }
        }
        if (!session.closed())
            session.Close(false);
        if (session.HistoryLevelsAdded() != 0) {
            std::fprintf(stderr, "the settings history is %d levels off\n",
                         session.HistoryLevelsAdded());
            std::abort();
        }
    }
    return 0;
}
