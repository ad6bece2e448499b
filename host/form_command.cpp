// zelphost form list|add|delete PRINTER ...: the forms of a printer's print
// server as the spooler keeps them (EnumFormsW, AddFormW, DeleteFormW).
// Sizes are given and shown in millimetres (up to three decimals, the
// spooler's unit being a thousandth of a millimetre).
#include "host/host.h"
#include "host/text_table.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

// "210" or "210.5" or "98.425" millimetres in thousandths; false on
// anything else (no sign, at most three decimals, at most 10 metres).
bool ParseMillimetres(const std::string& text, LONG& out) {
    // Works in integers throughout, so a decimal such as 98.425 becomes exactly 98425 with no
    // rounding.
    long long whole = 0, fraction = 0;
    // decimals is -1 until a point is seen and then counts the digits after it; digits counts
    // those on both sides.
    int decimals = -1, digits = 0;
    for (char c : text) {
        // A second point fails this test, is no digit either, and so ends in the refusal below.
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && decimals < 3 && ++digits <= 8) {
            if (decimals < 0) {
                whole = whole * 10 + (c - '0');
            } else {
                fraction = fraction * 10 + (c - '0');
                ++decimals;
            }
        } else {
            return false;
        }
    }
    // Refuses an empty text, a lone point and a point with nothing after it, as "210.". A leading
    // point is accepted: ".5" gives 500.
    if (digits == 0 || decimals == 0) {
        return false;
    }
    // Brings the fraction to thousandths: "210.5" has fraction 5 and one decimal, so two rounds
    // make it 500 and the value 210500. Without a point the fraction is 0 and stays 0.
    for (int i = decimals < 0 ? 0 : decimals; i < 3; ++i) {
        fraction *= 10;
    }
    const long long value = whole * 1000 + fraction;
    // 10000000 thousandths are the 10 metres, which also fit a LONG, so the cast below loses
    // nothing.
    if (value > 10000000) {
        return false;
    }
    out = static_cast<LONG>(value);
    return true;
}

// A list of millimetre figures separated by sep ("210x297", "5,5,205,292").
bool ParseFigures(const std::string& text, char sep, std::size_t count, std::vector<LONG>& out) {
    out.clear();
    std::size_t start = 0;
    while (out.size() < count) {
        const std::size_t end = text.find(sep, start);
        LONG v = 0;
        // At the last figure end is npos and the count end - start is far too large, but substr
        // stops at the end of the text. For "210x297" the two rounds take "210" and "297".
        if (!ParseMillimetres(text.substr(start, end - start), v)) {
            return false;
        }
        out.push_back(v);
        // No separator is left, so there is no further figure. A text with too few figures leaves
        // the loop here with out shorter than count.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return out.size() == count && text.find(sep, start) == std::string::npos;
}

// The way back from the spooler's unit for display: 148500 is printed as "148.500" and trimmed to
// "148.5", 210000 goes from "210.000" to "210".
std::string Millimetres(LONG thousandths) {
    char text[32];
    std::snprintf(
        text, sizeof text, "%ld.%03ld", static_cast<long>(thousandths / 1000),
        static_cast<long>(thousandths % 1000 < 0 ? -(thousandths % 1000) : thousandths % 1000));
    std::string s = text;
    // The point stops this loop, so zeros before it survive and 210 does not shrink to 21.
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// Compares the whole value and tests no bits, because FORM_USER is 0 and has no bit that could be
// tested.
const char* KindOf(DWORD flags) {
    switch (flags) {
    case FORM_USER:
        return "user";
    case FORM_BUILTIN:
        return "built-in";
    case FORM_PRINTER:
        return "printer";
    default:
        return "other";
    }
}

// Shared by add and delete, which is why the text for ERROR_INVALID_FORM_NAME covers both a
// missing form and a bad name. Codes without a wording of their own go to ErrorText.
std::string FormError(DWORD code) {
    switch (code) {
    case ERROR_FILE_EXISTS:
        return "a form of that name exists already";
    case ERROR_INVALID_FORM_NAME:
        return "no form of that name, or an invalid form name (1 to 31 characters)";
    case ERROR_INVALID_FORM_SIZE:
        return "the imageable area must lie inside the form's size";
    default:
        return ErrorText(code);
    }
}

int FormListRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    if (!OpenNamedPrinter(printer, &h, &exitCode)) {
        return exitCode;
    }
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer;
    // This call has no buffer and is expected to fail; it is made for the byte count it leaves in
    // needed.
    EnumFormsW(h, 1, nullptr, 0, &needed, &returned);
    buffer.resize(needed);
    // If needed stayed 0 the second call is skipped, and the error fetched next is still that of
    // the first.
    const bool ok = needed > 0 && EnumFormsW(h, 1, buffer.data(), needed, &needed, &returned);
    const DWORD error = GetLastError();
    ClosePrinter(h);
    if (!ok) {
        return Fail("cannot list the forms of printer \"" + printer + "\": " + ErrorText(error));
    }
    const bool userOnly = args.Has("--user");
    std::printf("%-32s %-9s %-20s %s\n", "form", "kind", "size (mm)", "imageable area (mm)");
    for (DWORD i = 0; i < returned; ++i) {
        FORM_INFO_1W f;
        // The records are copied out of the byte buffer, but their pName pointers still lead into
        // it, so buffer must live and keep its size until the loop ends.
        std::memcpy(&f, buffer.data() + i * sizeof f, sizeof f);
        if (userOnly && f.Flags != FORM_USER) {
            continue;
        }
        const std::string size = Millimetres(f.Size.cx) + " x " + Millimetres(f.Size.cy);
        // The name is padded to the 32 columns of the heading beforehand, since a width in printf
        // counts bytes and not the characters shown.
        std::printf("%s %-9s %-20s %s,%s - %s,%s\n", PadToWidth(U(f.pName), 32).c_str(),
                    KindOf(f.Flags), size.c_str(), Millimetres(f.ImageableArea.left).c_str(),
                    Millimetres(f.ImageableArea.top).c_str(),
                    Millimetres(f.ImageableArea.right).c_str(),
                    Millimetres(f.ImageableArea.bottom).c_str());
    }
    return kExitOk;
}

int FormAddRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    const std::string& form = args.operands[1];
    std::vector<LONG> size, area;
    // The order of the tests matters: size has two elements for certain only once ParseFigures has
    // returned true. Zero is a valid figure, as for the edges of an area, but not for a width or
    // height.
    if (!ParseFigures(args.Value("--size"), 'x', 2, size) || size[0] == 0 || size[1] == 0) {
        return UsageError(*args.verb, "--size takes WIDTHxHEIGHT in millimetres, as 100x148.5");
    }
    // Without --area the whole form is imageable; with it, ParseFigures empties this list and
    // fills it anew. Whether the area lies inside the form is not checked here: FormError has the
    // text for the spooler's answer.
    area = {0, 0, size[0], size[1]};
    if (args.Has("--area") && !ParseFigures(args.Value("--area"), ',', 4, area)) {
        return UsageError(*args.verb,
                          "--area takes LEFT,TOP,RIGHT,BOTTOM in millimetres, as 5,5,95,143.5");
    }
    // A paper list shows no blank at either end of a name: "Mine " would be
    // listed as "Mine", another form's name.
    if (!form.empty() && (form.front() == ' ' || form.back() == ' ')) {
        // The message shows the name without its outer blanks: for " Mine " from is 1 and the last
        // letter is at 4, so 4 - 1 + 1 = 4 characters remain. A name made of blanks alone has no
        // such position and is shown as "".
        const std::size_t from = form.find_first_not_of(' ');
        const std::string shown = from == std::string::npos
                                      ? ""
                                      : form.substr(from, form.find_last_not_of(' ') - from + 1);
        return Fail("cannot add form \"" + form +
                    "\": a form's name cannot begin or end in a blank " +
                    "(the paper lists show it as \"" + shown + "\"); nothing added");
    }
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    if (!OpenNamedPrinter(printer, &h, &exitCode)) {
        return exitCode;
    }
    // info.pName points into this string, so it must stay alive until AddFormW has returned.
    std::u16string name = W(form);
    FORM_INFO_1W info{};
    info.Flags = FORM_USER;
    info.pName = name.data();
    // The figures are already in thousandths of a millimetre, the unit of FORM_INFO_1W:
    // "100x148.5" arrives as 100000 and 148500.
    info.Size = {size[0], size[1]};
    info.ImageableArea = {area[0], area[1], area[2], area[3]};
    const BOOL ok = AddFormW(h, 1, reinterpret_cast<LPBYTE>(&info));
    // Fetched before ClosePrinter, which may replace the last error.
    const DWORD error = GetLastError();
    ClosePrinter(h);
    if (!ok) {
        return Fail("cannot add form \"" + form + "\" to the server of printer \"" + printer +
                    "\": " + FormError(error));
    }
    std::printf("form added: %s (%s x %s mm)\n", form.c_str(), Millimetres(size[0]).c_str(),
                Millimetres(size[1]).c_str());
    return kExitOk;
}

int FormDeleteRun(const HostArgs& args) {
    const std::string& printer = args.operands[0];
    const std::string& form = args.operands[1];
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    if (!OpenNamedPrinter(printer, &h, &exitCode)) {
        return exitCode;
    }
    std::u16string name = W(form);
    const BOOL ok = DeleteFormW(h, name.data());
    const DWORD error = GetLastError();
    ClosePrinter(h);
    if (!ok) {
        // ERROR_INVALID_PARAMETER is read as a built-in form just here and not in FormError,
        // because the same code after AddFormW would not mean that.
        return Fail("cannot delete form \"" + form + "\" of the server of printer \"" + printer +
                    "\": " +
                    (error == ERROR_INVALID_PARAMETER ? "a built-in form cannot be deleted"
                                                      : FormError(error)));
    }
    std::printf("form deleted: %s\n", form.c_str());
    return kExitOk;
}

const HostOption kListOptions[] = {
    {"--user", nullptr, "only the forms added to the server (user forms)"},
};
const HostOption kAddOptions[] = {
    {"--size", "WxH", "the form's width and height in millimetres", true},
    {"--area", "L,T,R,B", "the imageable area in millimetres (default: the whole form)"},
};

} // namespace

const HostVerb kFormListVerb = {
    "form list",
    "NAME",
    1,
    1,
    kListOptions,
    "list the forms of a printer's print server",
    "Lists the forms of the print server of printer NAME as the spooler hands them\n"
    "to drivers and applications: the built-in forms, in the order of the\n"
    "paper numbers of device modes, then the forms added with form add (kind\n"
    "\"user\"), with their size and imageable area in millimetres.",
    FormListRun};

// FormAddRun reads operands[0] and operands[1] unchecked, so both operand counts must stay 2.
const HostVerb kFormAddVerb = {
    "form add",
    "NAME FORM",
    2,
    2,
    kAddOptions,
    "add a user form to a printer's print server (administrators)",
    "Adds form FORM (1 to 31 characters, no blank at either end, no name of\n"
    "another form in any letter case) to the print server of printer NAME,\n"
    "where every printer of that server and every process of the machine\n"
    "sees it.  --size gives its width and height, --area the\n"
    "imageable area inside it (default: the whole form), in millimetres with\n"
    "up to three decimals.  Only an administrator of the print server may add\n"
    "forms (exit status 1 for anybody else).",
    FormAddRun};

const HostVerb kFormDeleteVerb = {
    "form delete",
    "NAME FORM",
    2,
    2,
    {},
    "delete a user form of a printer's print server (administrators)",
    "Deletes the user form FORM of the print server of printer NAME.  The built-in\n"
    "forms cannot be deleted.  Only an administrator of the print server may\n"
    "delete forms (exit status 1 for anybody else).",
    FormDeleteRun};

} // namespace zelp::host
