// Fixtures of the description image tests: a description that uses every
// kind of record, printers whose drivers name description files, and
// helpers to build, relocate and list images.
#pragma once

#include "description/desc_cache.h"
#include "description/desc_compiled_file.h"
#include "description/desc_image.h"
#include "description/desc_image_dump.h"
#include "platform/kernel/file.h"
#include "platform/spooler/spooler.h"
#include "settings/library_memory.h"
#include "tests/description/test_vocabulary.h"
#include "tests/support/fixture_printer.h"
#include "tests/support/test_machine.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zelp::test {

// Every kind of record; the tray of three papers leaves the records after
// it at addresses that are not 8-byte aligned.
inline const char kEveryRecord[] =
    "*FileVersion: 8.62\n"
    "*FileVersion: 9.99\n"
    "*UIResDLLName: \"ZL186RES.DLL\"\n"
    "*ExcDepDLLName: \"ZL186DEP.DLL\"\n"
    "*OpenUI *ZPD_DefaultSource: PickSlot\n"
    "*ZPD_DefaultSource ZDMSOURCE_TRAY1: \"TRAY1\"\n"
    "*ZPD_DefaultSource ZDMSOURCE_TRAY2: \"TRAY2\"\n"
    "*SlotPaper A ZDMSOURCE_TRAY1: { ZDMPAPER_A4 ZDMPAPER_A3 ZDMPAPER_LETTER }\n"
    "*DefaultZPD_DefaultSource: ZDMSOURCE_TRAY2\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_PaperSize: PickPage\n"
    "*ZPD_PaperSize ZDMPAPER_A4: \"A4\"\n"
    "*ZPD_PaperSize ZDMPAPER_A3: \"A3\"\n"
    "*PageMMValue A ZDMPAPER_A4: \"2100 2970\"\n"
    "*PageValue A ZDMPAPER_A4: DMRES_600 ZDMORIENT_PORTRAIT \"100 101 4760 6816 4960 7016\"\n"
    "*PageValue A ZDMPAPER_A4: DMRES_600 ZDMORIENT_LANDSCAPE ZPD_Duplex ZDMDUPLEX_LONG \"1 2 3 4 5 "
    "6\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_Duplex: PickOne\n"
    "*OptionCommand: { \"@PJL SET DUPLEX=\" \"<0D0A>\" }\n"
    "*ZPD_Duplex ZDMDUPLEX_OFF: \"OFF\"\n"
    "*ZPD_Duplex ZDMDUPLEX_LONG: \"LONG\"\n"
    "*DefaultZPD_Duplex: ZDMDUPLEX_LONG\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_Duplex 1: PickOne\n"
    "*ZPD_Duplex ZDMDUPLEX_SHORT: \"SHORT\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_Mirror: Identity *ZPD_Duplex\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_FontSub: FontTbl\n"
    "*ZPD_FontSub ZDMFONTSUB_STANDARD: \"\"\n"
    "*TTFS A ZDMFONTSUB_STANDARD: IDList { { \"Arial\" \"Helvetica\" } { \"Times New Roman\" "
    "\"Times\" } }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_Collate: Boolean\n"
    "*ZPD_Collate True: \"COLLATE=ON\"\n"
    "*ZPD_Collate False: \"COLLATE=OFF\"\n"
    "*DefaultZPD_Collate: True\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_Copies: Numeric\n"
    "*NumericValue: 3 \"4 1 1 999 1 10 1 1\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_UserName: String\n"
    "*StringValue: 20 ASCII | Password\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_Far: PickOne\n"
    "*ZPD_Far ZDMSTAPLE_OFF: \"\"\n"
    "*CloseUI\n"
    "*Judge 1=DuplexOn: ZPD_Duplex != ZDMDUPLEX_OFF\n"
    "*Judge 2: ZPD_Copies > 1 && ZPD_Collate\n"
    "*Action 1: { { ZPD_Collate 1 } { ZPD_IDD_BASIC 0 } }\n"
    "*Transact 1: { { Judge1 Action1 } { NULL Action1 } }\n"
    "*AlertAction 1: { { IDOKBUTTON Transact1 ZPD_IDD_BASIC ZPD_IDC_BASIC_CHOICE_MEDIATYPE } }\n"
    "*Alert 1: { { Judge2 ZPD_DuplexOnMessage MB_ICONSTOP MB_OKCANCEL AlertAtOnce AlertAction1 } "
    "}\n"
    "*Item 1: { { ZDMDUPLEX_LONG Judge2 NULL DuplexOn } }\n"
    "*Exclusive: { { ZPD_Duplex Judge1 Judge2 Item1 Alert1 Transact1 NULL Judge1 } { ZPD_Copies "
    "NULL Judge2 NULL NULL NULL Transact1 NULL } }\n"
    "*CommandString 1: \"@PJL JOB<0D0A>\"\n"
    "*CommandString 2: \"@PJL EOJ<0D0A>\"\n"
    "*CommandGroup: JobStart { Type: StringType 1 Type: GroupType ZPD_Duplex 1 Command: Judge1 { "
    "Type: FontType } Else { Type: StringType 7 } }\n"
    "*CommandGroup: JobEnd { Type: StringType 2 }\n"
    "*DeviceFonts: IDList { { \"Courier\" 12 } { \"Letter Gothic\" } }\n"
    "*FontCartridge: IDList { { \"Barcode\" 3 } }\n";

// A flattened image of a description text (test vocabulary), or empty.
inline std::vector<BYTE> FlattenText(const std::string& text) {
    // Compiles the text with the fixture vocabulary, flattens the result and copies it into a
    // vector, so that a test can patch single bytes before loading them. A failed build leaves the
    // vector empty.
    DWORD size = 0;
    void* block = DscBuildImage(
        DscCompileBuffer(text.data(), text.size(), &FixtureVocabulary().table, nullptr), &size);
    std::vector<BYTE> bytes;
    if (block != nullptr)
        bytes.assign(static_cast<BYTE*>(block), static_cast<BYTE*>(block) + size);
    // The vector holds its own copy by now, so the block can go.
    DscFreeMemory(block);
    return bytes;
}

// A relocated copy of flattened bytes, freed on scope exit.
struct LoadedImage {
    // Owned by this object and released in the destructor, whether or not the image was accepted.
    void* block = nullptr;
    // True once the check has accepted the bytes and the relocation has been applied; image() may
    // be followed only then.
    bool ok = false;
    const char* reason = nullptr;
    explicit LoadedImage(const std::vector<BYTE>& bytes) {
        // At least 8 bytes are allocated, so that even an empty image has a block to check. The
        // check still gets the real size: 3 bytes are stored in a block of 8 but checked as 3.
        block = DscAllocZeroed(bytes.size() < 8 ? 8 : bytes.size());
        if (!bytes.empty())
            std::memcpy(block, bytes.data(), bytes.size());
        DscRelocationPlan plan{};
        // The check fills the plan that the relocation then follows, so it has to come first. A
        // refused image keeps its flattened form, offsets included.
        ok = DscCheckImage(block, bytes.size(), &plan, &reason) != FALSE;
        if (ok)
            DscApplyRelocation(block, &plan);
    }
    ~LoadedImage() { DscFreeMemory(block); }
    // A copy would share the block, and both destructors would free it.
    LoadedImage(const LoadedImage&) = delete;
    const DescImage* image() const { return static_cast<const DescImage*>(block); }
    std::string dump() const { return ok ? DscDumpImage(image()) : std::string(); }
};

// Reads the value at a byte offset of the flattened image, not at an element index. The caller
// keeps at + 4 within the vector.
inline DWORD Load32(const std::vector<BYTE>& b, std::size_t at) {
    return DscLoad<DWORD>(b.data(), at);
}
inline ULONGLONG Load64(const std::vector<BYTE>& b, std::size_t at) {
    return DscLoad<ULONGLONG>(b.data(), at);
}
// Overwrites eight bytes in place, for example to bend an offset before the image is loaded. It
// copies bytes because the position need not be aligned, and the caller keeps at + 8 within the
// vector.
inline void Store64(std::vector<BYTE>& b, std::size_t at, ULONGLONG v) {
    std::memcpy(b.data() + at, &v, 8);
}

// The folder a driver's files are put in before it is added; the installed files are one level
// down, in kDataDir.
inline const char16_t* kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\";
// Where an installed driver's files live.
inline const char16_t* kDataDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// A machine with printers whose drivers name description files in the
// driver folder.  Descriptions use the system vocabulary.
class DescriptionMachineTest : public MachineTest {
  protected:
    // The image cache belongs to the process, so an image left by an earlier test could otherwise
    // answer a load in this one.
    void SetUp() override { DscFreeImageCache(); }
    void TearDown() override {
        DscFreeImageCache();
        for (HANDLE h : handles)
            ClosePrinter(h);
        // The contexts live until here, so a test can keep several of them, and the images they
        // refer to, side by side without freeing any.
        for (auto& c : contexts)
            delete c;
    }

    // An installed description file.
    std::u16string DataPath(const std::u16string& file) { return kDataDir + file; }
    std::string Host(const std::u16string& winPath) { return machine.Host(winPath); }

    // Writes the installed copy, the one a load reads, so calling it after AddPrinter changes the
    // description of an existing printer.
    void WriteData(const std::u16string& file, const std::string& text) {
        WriteHostFile(Host(DataPath(file)), text);
    }

    // A driver named after the data file and a printer of it; the printer's handle.
    HANDLE AddPrinter(const std::u16string& printerName, const std::u16string& dataFile,
                      const std::string& text) {
        // CreateDirectoryW makes only the last folder of a path, hence one call per level from the
        // top down. The results are ignored because a second printer in the same test finds the
        // folders already there.
        CreateDirectoryW(u"C:\\Windows\\System32\\spool", nullptr);
        CreateDirectoryW(u"C:\\Windows\\System32\\spool\\drivers", nullptr);
        CreateDirectoryW(u"C:\\Windows\\System32\\spool\\drivers\\x64", nullptr);
        // The description and both DLL files are in place before the driver that names them is
        // added.
        WriteHostFile(Host(kDriverDir + dataFile), text);
        for (const char* name : {"zelpgr.dll", "zelpui.dll"})
            WriteHostFile(Host(kDriverDir) + "/" + name, "fixture");
        // The driver's name contains the data file's name, for example ZELP ZLP186.ZPD, so
        // printers with different description files get different drivers.
        HANDLE h = zelp::test::AddFixturePrinter(printerName, u"ZELP " + dataFile,
                                                 std::u16string(kDriverDir) + dataFile);
        // Only valid handles are kept, since TearDown closes each one in the list. A null handle
        // goes back to the test, which asserts on it.
        if (h != nullptr)
            handles.push_back(h);
        return h;
    }

    // A bare context for a printer: enough for the description load.
    struct Context {
        // Kept in the same object as the context that points to it, so the two have the same
        // lifetime.
        WorkArea work{};
        SettingContext ctx{};
    };
    // Each call makes a new context, even for the same printer, so a test can hold an old image in
    // one and load a newer one into another. The fixture owns them all and callers must not delete
    // them. A null printer is allowed; a load for it finds no description.
    SettingContext* ContextFor(HANDLE printer) {
        auto* c = new Context;
        c->ctx.printer = c->ctx.driverPrinter = printer;
        c->ctx.work = &c->work;
        c->work.useMutex = 1;
        contexts.push_back(c);
        return &c->ctx;
    }

    // Printer handles to close in TearDown, in the order they were added.
    std::vector<HANDLE> handles;
    std::vector<Context*> contexts;
};

} // namespace zelp::test
