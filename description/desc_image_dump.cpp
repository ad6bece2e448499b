// Listing a description image.
#include "description/desc_image_dump.h"

#include <cstdio>

namespace {

// Turns a description image into indented text by walking its views from the header through nodes,
// rules, commands and fonts. DscDumpImage appends each section to one string, and the helpers add
// their lines to that same string, passing a larger indent for nested records. Rule code goes
// through DscDumpCode and narrow strings through Quote, and both print a null pointer as a bare
// dash. No offsets or addresses are printed, so where a record lies in the image does not affect
// its text.
std::string Quote(const char* text) {
    if (text == nullptr)
        return "-";
    std::string out = "\"";
    for (const char* p = text; *p != 0; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The quote character is escaped too, so a bare quote can only be a delimiter: the text
        // a"b comes out as "a<22>b". The cast to unsigned char above keeps bytes from 0x80 up from
        // turning negative and printing as more than two digits.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Lossy, unlike Quote: a character below 0x20 or from 0x80 up becomes a question mark, so two
// different names can print alike. Null gives a dash, while an empty string gives two quotes.
std::string Wide(const WCHAR* text) {
    if (text == nullptr)
        return "-";
    std::string out = "\"";
    for (const WCHAR* p = text; *p != 0; ++p)
        out += *p < 0x80 && *p >= 0x20 ? static_cast<char>(*p) : '?';
    return out + "\"";
}

// Each indent level is two spaces, added outside the buffer, so the 511 character limit applies to
// the formatted text alone. Arguments go straight to snprintf, so their types must match the
// format; callers cast 64-bit values for that reason. The c_str() pointers passed in stay valid
// because their temporary strings live until the call ends.
template <typename... Args> void Line(std::string& out, int indent, const char* format, Args... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    out.append(2 * indent, ' ');
    out += buffer;
    out += '\n';
}

// Follows the chain from t to its end; an empty view prints nothing. The actions of a transact are
// listed one level below its judge.
void DumpTransacts(std::string& out, int indent, DscTransactView t) {
    for (; t; t = t.next()) {
        Line(out, indent, "transact judge [%s]", DscDumpCode(t.judge()).c_str());
        for (DscActionView a = t.actions(); a; a = a.next())
            Line(out, indent + 1, "action %s %u = %d", a.targetKind() == 1 ? "page" : "item",
                 a.target(), a.value());
    }
}

// The three code lines are printed even when there is no code, as [-], whereas option rules,
// alerts and both transact groups appear only when present.
void DumpExclusive(std::string& out, int indent, DscExclusiveView x) {
    Line(out, indent, "exclusive symbol %u", x.symbol());
    Line(out, indent + 1, "constraint [%s]", DscDumpCode(x.constraint()).c_str());
    Line(out, indent + 1, "hidden [%s]", DscDumpCode(x.hidden()).c_str());
    Line(out, indent + 1, "third [%s]", DscDumpCode(x.third()).c_str());
    for (DscOptionRuleView r = x.optionRules(); r; r = r.next())
        Line(out, indent + 1, "option %u constraint [%s] hidden [%s] third [%s]", r.optionValue(),
             DscDumpCode(r.constraint()).c_str(), DscDumpCode(r.hidden()).c_str(),
             DscDumpCode(r.third()).c_str());
    for (DscAlertView a = x.alerts(); a; a = a.next()) {
        Line(out, indent + 1, "alert message %u icon 0x%X buttons %u timing %u judge [%s]",
             a.message(), a.icon(), a.buttons(), a.timing(), DscDumpCode(a.judge()).c_str());
        // The nesting mirrors the references: alert, then its button actions, then the transacts
        // run for that button, each one level deeper.
        for (DscAlertActionView aa = a.alertActions(); aa; aa = aa.next()) {
            Line(out, indent + 2, "button %u page %u control %u", aa.button(), aa.pageId(),
                 aa.controlId());
            DumpTransacts(out, indent + 3, aa.transacts());
        }
    }
    if (x.transacts()) {
        Line(out, indent + 1, "transacts");
        DumpTransacts(out, indent + 2, x.transacts());
    }
    if (x.transacts2()) {
        Line(out, indent + 1, "second transacts");
        DumpTransacts(out, indent + 2, x.transacts2());
    }
}

// The layout decides which extra lines follow an option, because paper, tray and font options
// carry different data behind the same common fields. Other layouts print just the value and
// command.
void DumpOptions(std::string& out, DscNodeView n) {
    DscOptionLayout layout = n.layout();
    for (DscOptionView o = n.options(); o; o = o.next()) {
        Line(out, 2, "option %llu %s", static_cast<unsigned long long>(o.value()),
             Quote(o.command()).c_str());
        if (layout == kDscOptionsPaper) {
            Line(out, 3, "size %d x %d", o.paperWidth(), o.paperLength());
            for (DscPageAreaView a = o.pageAreas(); a; a = a.next())
                Line(out, 3, "area resolution %u orientation %u if %u=%u: %d %d %d %d extent %d %d",
                     a.resolution(), a.orientation(), a.conditionSymbol(), a.conditionValue(),
                     a.left(), a.top(), a.width(), a.height(), a.extentX(), a.extentY());
        } else if (layout == kDscOptionsTray) {
            std::string papers;
            for (INT i = 0; i < o.paperCount(); ++i)
                papers += " " + std::to_string(o.paper(i));
            Line(out, 3, "papers%s", papers.c_str());
        } else if (layout == kDscOptionsFonts) {
            for (INT i = 0; i < o.pairCount(); ++i)
                Line(out, 3, "pair %s %s", Quote(o.firstName(i)).c_str(),
                     Quote(o.secondName(i)).c_str());
        }
    }
    // The boolean, numeric and string records are single records rather than option chains, so
    // they are probed separately, and each prints only if the node yields one.
    if (DscBooleanView b = n.booleanRecord())
        Line(out, 2, "boolean default %lld on %s off %s", static_cast<long long>(b.defaultValue()),
             Quote(b.onText()).c_str(), Quote(b.offText()).c_str());
    NumericRecord num;
    if (n.numericRecord(&num))
        Line(out, 2,
             "numeric unit %u chars %d scale %d page %d factor %d/%d default %d range %d..%d",
             num.unitLabel, num.maxChars, num.scale, num.pageSize, num.multiplier, num.divisor,
             num.defaultValue, num.minimum, num.maximum);
    StringRecord str;
    if (n.stringRecord(&str))
        Line(out, 2, "string default %u length %u kind %u modifier 0x%X", str.defaultValue,
             str.maxLength, str.kind, str.modifier);
}

// Declared ahead because lists and blocks call each other: a conditional node holds a block, and a
// block holds two lists.
void DumpCommandList(std::string& out, int indent, DscCommandNodeView c);

void DumpCommandBlock(std::string& out, int indent, DscCommandBlockView b) {
    // A block without a condition prints no "if" line, yet its commands keep the same deeper
    // indent.
    if (b.condition() != nullptr)
        Line(out, indent, "if [%s]", DscDumpCode(b.condition()).c_str());
    DumpCommandList(out, indent + 1, b.thenList());
    if (b.elseList()) {
        Line(out, indent, "else");
        DumpCommandList(out, indent + 1, b.elseList());
    }
}

void DumpCommandList(std::string& out, int indent, DscCommandNodeView c) {
    for (; c; c = c.next()) {
        switch (c.kind()) {
        case kCommandNodeItem:
            Line(out, indent, "item symbol %u variant %u", c.symbol(), c.variant());
            break;
        case kCommandNodeText:
            Line(out, indent, "text %s", Quote(c.text()).c_str());
            break;
        case kCommandNodeConditional:
            Line(out, indent, "block");
            DumpCommandBlock(out, indent + 1, c.block());
            break;
        default:
            Line(out, indent, "device fonts");
            break;
        }
    }
}

} // namespace

// Prints the words in stored order, separated by spaces. Item 18, constant 1, operator 1 and the
// end operator give "item:18 1 == end".
std::string DscDumpCode(const RuleWord* code) {
    if (code == nullptr)
        return "-";
    static const char* const kOps[] = {"?", "==", "!=", "&&", "||", "!", ">", "<", ">=", "<="};
    std::string out;
    // The end operator is the only way out of this loop, so the code passed in must contain one.
    for (const RuleWord* w = code;; ++w) {
        RuleWord word;
        // Copying the word out avoids relying on the alignment of the code inside the image.
        std::memcpy(&word, w, sizeof word);
        if (!out.empty())
            out += ' ';
        if (word.kind == kRuleWordItem) {
            out += "item:" + std::to_string(word.operand);
        } else if (word.kind == kRuleWordConstant) {
            out += std::to_string(word.operand);
        } else if (word.kind == kRuleWordOperator && word.operand == kRuleOpEnd) {
            out += "end";
            return out;
        } else if (word.kind == kRuleWordOperator && word.operand < 10) {
            out += kOps[word.operand];
        } else {
            out += "?";
        }
    }
}

// A null image gives an empty string, without even the section titles.
std::string DscDumpImage(const DescImage* image) {
    std::string out;
    if (image == nullptr)
        return out;
    Line(out, 0, "header");
    Line(out, 1, "version %s", Wide(DscImageFileVersion(image)).c_str());
    Line(out, 1, "UIResDLLName %s", Wide(DscImageUiResDllName(image)).c_str());
    Line(out, 1, "ExcDepDLLName %s", Wide(DscImageExcDepDllName(image)).c_str());
    Line(out, 0, "nodes");
    for (DscNodeView n = DscImageFirstNode(image); n; n = n.next()) {
        // Nodes can share an item id, but a slot refers to one node; the mark shows which of them
        // a lookup by item id finds.
        bool inSlot = DscImageSlot(image, n.itemId()) == n;
        Line(out, 1, "node item %u symbol %u variant %u type 0x%04X default %u%s", n.itemId(),
             n.symbol(), n.variant(), n.type(), n.defaultValue(), inSlot ? " (slot)" : "");
        if (n.hasAffix())
            Line(out, 2, "affix %s %s", Quote(n.prefix()).c_str(), Quote(n.suffix()).c_str());
        if (n.exclusive())
            Line(out, 2, "rules of symbol %u", n.exclusive().symbol());
        DumpOptions(out, n);
    }
    Line(out, 0, "rules");
    for (DscExclusiveView x = DscImageFirstExclusive(image); x; x = x.next())
        DumpExclusive(out, 1, x);
    Line(out, 0, "commands");
    // Indexed by command point, so the names must stay in the image's order and cover
    // kDscCommandsCount entries.
    static const char* const kPoints[] = {"JobStart", "JobEnd", "DocReset", "PageStart", "PageEnd"};
    for (int i = 0; i < kDscCommandsCount; ++i) {
        if (DscCommandBlockView b = DscImageCommands(image, i)) {
            Line(out, 1, "%s", kPoints[i]);
            DumpCommandBlock(out, 2, b);
        }
    }
    Line(out, 0, "fonts");
    // The font array may contain empty entries, which are skipped, so the number of lines can be
    // smaller than the count.
    for (DWORD i = 0; i < DscImageDeviceFontCount(image); ++i)
        if (DscFontEntryView f = DscImageDeviceFont(image, i))
            Line(out, 1, "device font %d %s", f.fontId(), Quote(f.name()).c_str());
    for (DWORD i = 0; i < DscImageFontCartridgeCount(image); ++i)
        if (DscFontEntryView f = DscImageFontCartridge(image, i))
            Line(out, 1, "cartridge %d %s", f.fontId(), Quote(f.name()).c_str());
    return out;
}
