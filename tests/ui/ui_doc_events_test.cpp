// Document events with the escape-122 table, and the job check with its
// form match.
#include "config/cfg_paths.h"
#include "tests/support/resource_module.h"
#include "tests/ui/ui_entry_fixture.h"

namespace zelp::ui_test {
namespace ui_doc_events_test {
namespace {

class DocEventsTest : public EntryTest {
  protected:
    // The escapes the graphics driver got through the device context.
    struct Sent {
        ULONG escape = 0;
        std::vector<BYTE> input;
    };
    INT StartDoc(std::vector<Sent>& sent) {
        HDC dc = platform::CreateEscapeDC([&](ULONG escape, ULONG size, void* in, ULONG, void*) {
            const auto* bytes = static_cast<const BYTE*>(in);
            sent.push_back({escape, std::vector<BYTE>(bytes, bytes + size)});
            return 1u;
        });
        const INT answer =
            UiDocumentEvent(printer, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr);
        platform::DeleteEscapeDC(dc);
        return answer;
    }
    static std::u16string Text(const std::vector<BYTE>& table, int record) {
        EscapeStringRecord r{};
        std::memcpy(&r, table.data() + record * sizeof r, sizeof r);
        return std::u16string(r.text);
    }
    static WORD Key(const std::vector<BYTE>& table, int record) {
        return static_cast<WORD>(table[record * 526] | table[record * 526 + 1] << 8);
    }
    void HelpFile(const char16_t* name) {
        SetData(u"HelpFileName", name,
                static_cast<DWORD>((std::char_traits<char16_t>::length(name) + 1) * 2), 1);
    }
    std::string DriverFolder() {
        WCHAR folder[260] = {};
        EXPECT_NE(CfgGetDriverDirectoryByHandle(printer, folder, 260), nullptr);
        return machine.Host(folder);
    }
};

TEST_F(DocEventsTest, EscapeStringRecordLayout) {
    EXPECT_EQ(sizeof(EscapeStringRecord), 526u);
    EXPECT_EQ(offsetof(EscapeStringRecord, stringId), 2u);
    EXPECT_EQ(offsetof(EscapeStringRecord, text), 4u);
    EXPECT_EQ(kUiEscapeStringBytes, 2104u);
}

TEST_F(DocEventsTest, EventTable) {
    const struct {
        INT escape;
        INT answer;
    } cases[] = {{0, 0},
                 {-1, 0},
                 {DOCUMENTEVENT_CREATEDCPRE, 1},
                 {DOCUMENTEVENT_CREATEDCPOST, 1},
                 {DOCUMENTEVENT_STARTPAGE, 1},
                 {DOCUMENTEVENT_STARTDOCPOST, 1},
                 {DOCUMENTEVENT_ENDDOC, 0},
                 {DOCUMENTEVENT_ESCAPE, 0},
                 {0x10000 | DOCUMENTEVENT_STARTPAGE, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(UiDocumentEvent(printer, nullptr, c.escape, 0, nullptr, 0, nullptr), c.answer)
            << c.escape;
    }
}

TEST_F(DocEventsTest, StartDocWithoutStringModuleSendsThreeEmptyTexts) {
    std::vector<Sent> sent;
    EXPECT_EQ(StartDoc(sent), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].escape, 122u);
    ASSERT_EQ(sent[0].input.size(), 2104u);
    const WORD keys[] = {731, 733, 735, 0};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Key(sent[0].input, r), keys[r]);
        EXPECT_EQ(Text(sent[0].input, r), u"");
    }
}

TEST_F(DocEventsTest, StringsComeFromTheHelpModuleCutTo260) {
    test::ResourceModuleBuilder module;
    module.AddString(15000, u"Page A");
    module.AddString(15001, std::u16string(300, u'x'));
    module.AddString(15002, u"Seite");
    test::WriteHostFile(DriverFolder() + "/ZLHELP.dll", module.Bytes());
    HelpFile(u"ZLHELP.HLP");
    std::vector<Sent> sent;
    EXPECT_EQ(StartDoc(sent), DOCUMENTEVENT_SUCCESS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Text(sent[0].input, 0), u"Page A");
    EXPECT_EQ(Text(sent[0].input, 1), std::u16string(260, u'x'));
    EXPECT_EQ(Text(sent[0].input, 2), u"Seite");
}

TEST_F(DocEventsTest, HelpFileNameMustBeABareName) {
    test::ResourceModuleBuilder module;
    module.AddString(15000, u"Page A");
    test::WriteHostFile(DriverFolder() + "/ZLHELP.dll", module.Bytes());
    test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\ZLHELP.dll"), module.Bytes());
    for (const char16_t* name :
         {u"..\\x64\\ZLHELP.HLP", u"C:\\Windows\\Temp\\ZLHELP.HLP", u"sub/ZLHELP.HLP", u"ZLHELP"}) {
        HelpFile(name);
        std::vector<Sent> sent;
        EXPECT_EQ(StartDoc(sent), DOCUMENTEVENT_SUCCESS);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Text(sent[0].input, 0), u"") << std::string(name, name + 4);
    }
}

TEST_F(DocEventsTest, FormMatchStaysWithinAShortPublicPart) {
    // A device mode of 96 public bytes: the form name lies beyond it.
    std::vector<BYTE> job(96, 0);
    DEVMODEW head{};
    head.dmSize = 96;
    head.dmFields = DM_PAPERSIZE;
    head.dmPaperSize = 9;
    std::memcpy(job.data(), &head, 96);
    FORM_INFO_1W form{};
    WCHAR name[CCHFORMNAME] = {};
    EXPECT_EQ(UiMatchDevModeForm(printer, reinterpret_cast<DEVMODEW*>(job.data()), &form, name), 0);
    EXPECT_EQ(std::u16string(name), u"A4");
    DEVMODEW after{};
    std::memcpy(&after, job.data(), 96);
    EXPECT_EQ(after.dmFields, DM_PAPERSIZE);
    EXPECT_EQ(after.dmPaperWidth, 2100);
}

TEST_F(DocEventsTest, QueryPrintWithoutDeviceModeOrInfo) {
    EXPECT_FALSE(UiQueryPrintEx(nullptr));
    DEVQUERYPRINT_INFO info{};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = printer;
    EXPECT_TRUE(UiQueryPrintEx(&info));
    std::vector<BYTE> job = DefaultDevmode();
    info.pDevMode = Dm(job);
    EXPECT_TRUE(UiQueryPrintEx(&info));
}

struct FormCase {
    const char* what;
    DWORD fields;
    SHORT paper, width, length;
    const char16_t* formName;
    INT result;
    const char16_t* matched;
    SHORT position;

    // The job's device mode asks as the case does.
    void Fill(DEVMODEW* dm) const {
        dm->dmFields = fields;
        dm->dmPaperSize = paper;
        dm->dmPaperWidth = width;
        dm->dmPaperLength = length;
        std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
        std::memcpy(dm->dmFormName, formName, std::char_traits<char16_t>::length(formName) * 2);
    }
};

TEST_F(DocEventsTest, FormMatch) {
    const FormCase cases[] = {
        {"A4 half a millimetre off", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2105, 2975, u"", 0, u"A4",
         9},
        {"a size no form has", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1000, 1000, u"", 1, u"", 0},
        {"paper number of Legal", DM_PAPERSIZE, 5, 0, 0, u"", 0, u"Legal", 5},
        {"paper number 0", DM_PAPERSIZE, 0, 0, 0, u"", 2, nullptr, 0},
        {"paper number past the forms", DM_PAPERSIZE, 999, 0, 0, u"", 2, nullptr, 0},
        {"form name", DM_FORMNAME, 0, 0, 0, u"Envelope DL", 0, u"Envelope DL", 27},
        {"form name of another case", DM_FORMNAME, 0, 0, 0, u"a4", 2, nullptr, 0},
        {"nothing to match", 0, 0, 0, 0, u"", 2, nullptr, 0},
    };
    for (const FormCase& c : cases) {
        std::vector<BYTE> job = DefaultDevmode();
        DEVMODEW* dm = Dm(job);
        c.Fill(dm);
        FORM_INFO_1W form{};
        WCHAR name[CCHFORMNAME] = {u'#'};
        EXPECT_EQ(UiMatchDevModeForm(printer, dm, &form, name), c.result) << c.what;
        if (c.matched != nullptr) {
            EXPECT_EQ(std::u16string(name), c.matched) << c.what;
            EXPECT_EQ(form.pName, name) << c.what;
        }
        if (c.result == 0) {
            EXPECT_EQ(dm->dmPaperSize, c.position) << c.what;
            EXPECT_NE(dm->dmFields & DM_FORMNAME, 0u) << c.what;
            EXPECT_EQ(std::u16string(dm->dmFormName), c.matched) << c.what;
        }
        if (c.result == 1) {
            EXPECT_EQ(form.Size.cx, 100000) << c.what;
            EXPECT_EQ(form.ImageableArea.bottom, 100000) << c.what;
        }
    }
}

// A form an administrator added to the printer's server is one of the
// printer's forms: a job naming it, or giving its size, gets it, with its
// position after the built-in forms; the job prints.
TEST_F(DocEventsTest, FormMatchFindsAUserForm) {
    DWORD needed = 0, builtIn = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &builtIn);
    std::vector<BYTE> all(needed);
    ASSERT_TRUE(EnumFormsW(printer, 1, all.data(), needed, &needed, &builtIn));
    std::u16string formName = u"Postcard Wide";
    FORM_INFO_1W added{};
    added.pName = formName.data();
    added.Size = {120000, 180000};
    added.ImageableArea = {5000, 5000, 115000, 175000};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&added)));
    const FormCase cases[] = {
        {"user form by name", DM_FORMNAME, 0, 0, 0, u"Postcard Wide", 0, u"Postcard Wide",
         static_cast<SHORT>(builtIn + 1)},
        {"user form by size", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1203, 1797, u"", 0,
         u"Postcard Wide", static_cast<SHORT>(builtIn + 1)},
        {"user form by paper number", DM_PAPERSIZE, static_cast<SHORT>(builtIn + 1), 0, 0, u"", 0,
         u"Postcard Wide", static_cast<SHORT>(builtIn + 1)},
    };
    for (const FormCase& c : cases) {
        std::vector<BYTE> job = DefaultDevmode();
        DEVMODEW* dm = Dm(job);
        c.Fill(dm);
        FORM_INFO_1W form{};
        WCHAR name[CCHFORMNAME] = {};
        EXPECT_EQ(UiMatchDevModeForm(printer, dm, &form, name), c.result) << c.what;
        EXPECT_EQ(std::u16string(name), c.matched) << c.what;
        EXPECT_EQ(form.Flags, FORM_USER) << c.what;
        EXPECT_EQ(form.ImageableArea.left, 5000) << c.what;
        EXPECT_EQ(dm->dmPaperSize, c.position) << c.what;
        EXPECT_EQ(dm->dmPaperWidth, 1200) << c.what;
        EXPECT_EQ(dm->dmPaperLength, 1800) << c.what;
        EXPECT_EQ(std::u16string(dm->dmFormName), c.matched) << c.what;
    }
    // The job check runs the same match on the job's device mode.
    std::vector<BYTE> job = DefaultDevmode();
    DEVMODEW* dm = Dm(job);
    dm->dmFields = DM_FORMNAME;
    std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
    std::memcpy(dm->dmFormName, formName.data(), formName.size() * 2);
    DEVQUERYPRINT_INFO info{};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = printer;
    info.pDevMode = dm;
    EXPECT_TRUE(UiQueryPrintEx(&info));
    EXPECT_EQ(dm->dmPaperSize, static_cast<SHORT>(builtIn + 1));
    // Once deleted, the name matches nothing.
    ASSERT_TRUE(DeleteFormW(printer, formName.data()));
    FORM_INFO_1W form{};
    WCHAR name[CCHFORMNAME] = {};
    EXPECT_EQ(UiMatchDevModeForm(printer, dm, &form, name), 2);
}

} // namespace
} // namespace ui_doc_events_test
} // namespace zelp::ui_test
