// The statement reader and the value-text helpers.
#include "description/desc_compile.h"
#include "description/desc_tokenizer.h"
#include "description/desc_value_text.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tokenizer_test {

namespace {

// The tests cut texts into statements and compare the whole sequence of results, then try the
// helpers that take words, numbers and quoted strings out of a value. ReadAll drives the reader
// from opening to closing and turns each result into a Read, so an expectation is a plain list
// that finishes with the end code. The reader depends on the machine's code page, so the fixture
// or a TempMachine has to be in place before a text is read. Many loops move one special byte
// through a run, because runs are scanned in blocks.
struct Read {
    int code;
    DWORD line;
    std::string keyword, option, translation, value;
    bool operator==(const Read&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows the fields instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Read& r) {
    return os << "{" << r.code << " @" << r.line << " [" << r.keyword << "][" << r.option << "]["
              << r.translation << "][" << r.value << "]}";
}

// Reads every statement of a text; the last entry is the end code.
std::vector<Read> ReadAll(const std::string& text, int* endState = nullptr) {
    std::vector<Read> out;
    // The reader works on the caller's text, which therefore has to outlive it; here both last
    // until the function returns.
    DescReader* r = DscOpenReaderOnBuffer(text.data(), static_cast<DWORD>(text.size()));
    StatementText* t = DscCreateStatementText();
    // The limit turns a reader that stops advancing into a failed comparison instead of an endless
    // loop. A text with more than 100 results would be cut off without its end code.
    for (int guard = 0; guard < 100; ++guard) {
        int code = DscReadStatement(t, r);
        if (code == kDscStatementOk) {
            // The same StatementText is filled again by the next read, so the fields are copied
            // out now. They are copied as C strings and end at the first NUL.
            out.push_back({code, t->line, t->keyword.text, t->option.text, t->translation.text,
                           t->value.text});
        } else {
            // A dropped statement is recorded and reading goes on; any other code ends the loop.
            // Its line is set to 0, so the tests do not check where the drop happened.
            out.push_back({code, 0, "", "", "", ""});
            if (code != kDscStatementDropped)
                break;
        }
    }
    // The end state belongs to the reader and must be taken before the reader is closed.
    if (endState != nullptr)
        *endState = r->endState;
    DscFreeStatementText(t);
    DscCloseReader(r);
    return out;
}

// The line is the one where the statement starts, even when its value runs over several lines.
Read Ok(DWORD line, std::string k, std::string o, std::string t, std::string v) {
    return {kDscStatementOk, line, std::move(k), std::move(o), std::move(t), std::move(v)};
}
const Read kDropped{kDscStatementDropped, 0, "", "", "", ""};
const Read kEnd{kDscEndOfFile, 0, "", "", "", ""};

struct Case {
    const char* name;
    // Held as a std::string, not a char pointer, so that a text can contain a NUL byte.
    std::string text;
    std::vector<Read> reads;
    int endState;
};

class TokenizerTest : public zelp::test::MachineTest {};

TEST_F(TokenizerTest, StatementsAsTheReaderCutsThem) {
    const std::vector<Case> cases = {
        {"comment and statement",
         "*% a comment *Foo: x\n*FileVersion: 8.62\n",
         {Ok(2, "FileVersion", "", "", "8.62"), kEnd},
         kDscReadClean},
        {"option, translation and value",
         "*OpenUI *ZPD_Name 2: PickOne\n",
         {Ok(1, "OpenUI", "*ZPD_Name", "2", "PickOne"), kEnd},
         kDscReadClean},
        {"slash cannot start a translation, next statement still read",
         "*OpenUI *ZPD_Name/2: PickOne\n*CloseUI\n",
         {kDropped, Ok(2, "CloseUI", "", "", ""), kEnd},
         kDscReadClean},
        {"keyword alone", "*CloseUI\n", {Ok(1, "CloseUI", "", "", ""), kEnd}, kDscReadClean},
        {"blank before or after the asterisk",
         " *Foo: x\n* Bar: y\n*Baz: z\n",
         {kDropped, Ok(3, "Baz", "", "", "z"), kEnd},
         kDscReadClean},
        {"braces span lines",
         "*Judge1: {\n a\n}\n*B: y\n",
         {Ok(1, "Judge1", "", "", "{\n a\n}"), Ok(4, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"quotes span lines",
         "*A X: \"ab\ncd\"\n*B: y\n",
         {Ok(1, "A", "X", "", "\"ab\ncd\""), Ok(3, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"parenthesis inside quotes is malformed, dropped alone",
         "*A: \"(\"\n*B: y\n",
         {kDropped, Ok(2, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"a star after the malformed byte starts a statement",
         "*A: (}*B: x\n",
         {kDropped, Ok(1, "B", "", "", "x"), kEnd},
         kDscReadClean},
        {"percent inside quotes keeps both bytes",
         "*A: \"a%\"b\"\n",
         {Ok(1, "A", "", "", "\"a%\"b\""), kEnd},
         kDscReadClean},
        {"percent at a line end inside quotes is malformed",
         "*A: \"a%\n*B: y\n",
         {kDropped, Ok(2, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"percent outside quotes is ordinary",
         "*A: 50%\n",
         {Ok(1, "A", "", "", "50%"), kEnd},
         kDscReadClean},
        {"close brace without open is malformed",
         "*A: }\n*B: y\n",
         {kDropped, Ok(2, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"brace inside parentheses is malformed",
         "*A: ({)\n*B: y\n",
         {kDropped, Ok(2, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"CR LF and lone CR line ends",
         "*A: x\r\n*B: y\r*C: z\n",
         {Ok(1, "A", "", "", "x"), Ok(2, "B", "", "", "y"), Ok(3, "C", "", "", "z"), kEnd},
         kDscReadClean},
        {"blanks around the colon",
         "*A  opt  tr  :   v w\n",
         {Ok(1, "A", "opt", "tr", "v w"), kEnd},
         kDscReadClean},
        {"last statement without a line end is lost",
         "*A: x\n*B: y",
         {Ok(1, "A", "", "", "x"), kEnd},
         kDscReadLostAtEnd},
        {"keyword alone at the end is lost", "*CloseUI", {kEnd}, kDscReadLostAtEnd},
        {"open parenthesis swallows the rest", "*A: (x\n*B: y\n", {kEnd}, kDscReadUnclosed},
        {"open quote swallows the rest", "*A: \"x\n*B: y\n", {kEnd}, kDscReadUnclosed},
        {"only comments", "*% one\n*% two\n\n", {kEnd}, kDscReadClean},
        {"translation needs a colon",
         "*A b c d\n*B: y\n",
         {kDropped, Ok(2, "B", "", "", "y"), kEnd},
         kDscReadClean},
        {"embedded NUL ends nothing but is kept",
         std::string("*A: a\0b\n", 8),
         {Ok(1, "A", "", "", "a"), kEnd},
         kDscReadClean},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a missing end state cannot pass unseen.
        int endState = -1;
        EXPECT_EQ(ReadAll(c.text, &endState), c.reads) << c.name;
        EXPECT_EQ(endState, c.endState) << c.name;
    }
}

// Option and value are both long in one statement, so growing the buffer of one must leave the
// text of the other intact.
TEST_F(TokenizerTest, LongTokensGrowTheirBuffers) {
    std::string longValue(5000, 'v');
    std::string longOption(3000, 'o');
    auto reads = ReadAll("*K " + longOption + ": " + longValue + "\n");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].option, longOption);
    EXPECT_EQ(reads[0].value, longValue);
}

// Runs of many bytes are measured several bytes at a time: the byte that
// ends one is found wherever it stands in the run.
constexpr int kFarthestStop = 40;

TEST_F(TokenizerTest, AValueEndsAtItsSpecialByteWhereverItStands) {
    // Offsets 0 to 40 put the stop byte at each place within a block and beyond the first ones:
    // with blocks of 16 bytes, offset 40 is the ninth byte of the third block. Offset 0 also
    // covers the empty run.
    for (int at = 0; at <= kFarthestStop; ++at) {
        const std::string before(static_cast<std::size_t>(at), 'x');
        // The bytes behind the stop keep the run from ending merely because the text does.
        const std::string after(20, 'y');
        // A line end ends the value; the next statement is read on the next line.
        EXPECT_EQ(ReadAll("*A: " + before + "\n*B: " + after + "\n"),
                  (std::vector<Read>{Ok(1, "A", "", "", before), Ok(2, "B", "", "", after), kEnd}))
            << at;
        // A line end inside parentheses, braces or quotes belongs to the value.
        for (const char* open : {"(", "{", "\""}) {
            const std::string close = open[0] == '(' ? ")" : open[0] == '{' ? "}" : "\"";
            const std::string value = before + open + "\n" + after + close;
            EXPECT_EQ(ReadAll("*A: " + value + "\n*B: z\n"),
                      (std::vector<Read>{Ok(1, "A", "", "", value), Ok(3, "B", "", "", "z"), kEnd}))
                << at << open;
        }
        // A parenthesis inside quotes is malformed, far from the quote too.
        EXPECT_EQ(ReadAll("*A: \"" + before + "(" + after + "\"\n*B: z\n"),
                  (std::vector<Read>{kDropped, Ok(2, "B", "", "", "z"), kEnd}))
            << at;
        // A byte from 0x80 is an ordinary byte in a single-byte code page.
        const std::string high = before + "\xE9" + after;
        // 0xE9 is negative where char is signed, and in code page 932 it would be a lead byte that
        // takes the next byte with it. Here it must pass as one ordinary byte.
        EXPECT_EQ(ReadAll("*A: " + high + "\n"),
                  (std::vector<Read>{Ok(1, "A", "", "", high), kEnd}))
            << at;
    }
}

TEST_F(TokenizerTest, KeywordAndOptionWordsEndAtTheirFirstOtherByte) {
    for (int at = 0; at <= kFarthestStop; ++at) {
        const std::string before(static_cast<std::size_t>(at), 'k');
        const std::string after(20, 'o');
        // These are the printable ASCII characters without the blank. The class test below picks
        // those that may stand in a keyword or an option, so the test follows the class table and
        // not a list of its own.
        for (int b = 0x21; b <= 0x7E; ++b) {
            const char byte = static_cast<char>(b);
            if (DscIsClass(byte, kDscNameChar)) {
                const std::string keyword = before + byte + after;
                EXPECT_EQ(ReadAll("*" + keyword + ": v\n"),
                          (std::vector<Read>{Ok(1, keyword, "", "", "v"), kEnd}))
                    << at << " " << b;
            }
            // Checked apart from the keyword class because the two sets differ: "/" may stand in a
            // keyword but not in an option, and "*" may stand in an option.
            if (DscIsClass(byte, kDscOptionChar)) {
                const std::string option = before + byte + after;
                EXPECT_EQ(ReadAll("*K " + option + ": v\n"),
                          (std::vector<Read>{Ok(1, "K", option, "", "v"), kEnd}))
                    << at << " " << b;
            }
        }
        // ":" ends an option word and starts the value.
        EXPECT_EQ(ReadAll("*K " + before + ":" + after + "\n"),
                  (std::vector<Read>{Ok(1, "K", before, "", after), kEnd}))
            << at;
    }
}

TEST(ValueText, NameRunsEndAtTheFirstByteOutsideTheClass) {
    for (int at = 0; at <= kFarthestStop; ++at) {
        // All byte values are tried, including NUL and those from 0x80, since the length is passed
        // and no terminator ends the run.
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const bool name = DscIsClass(byte, kDscNameChar);
            const bool digit = DscIsClass(byte, kDscDigit);
            // A letter and a digit as filler separate two results that are worked out in the same
            // pass: the length of the run and whether it held digits alone.
            for (char filler : {'a', '7'}) {
                const std::string text = std::string(static_cast<std::size_t>(at), filler) + byte +
                                         std::string(20, filler);
                bool allDigits = false;
                const DWORD run =
                    DscNameRun(text.data(), static_cast<DWORD>(text.size()), &allDigits);
                // With at = 3, the byte "a" continues the run to 3 + 1 + 20 = 24, while "-" ends
                // it at 3.
                EXPECT_EQ(run, name ? text.size() : static_cast<std::size_t>(at))
                    << at << " " << b << " " << filler;
                // Digits only: the filler before the byte, and the byte and the
                // filler after it when the run goes on.
                const bool digitsBefore = at == 0 || filler == '7';
                // With filler "7" and at = 3, the byte "-" leaves the run "777", so the flag is
                // true; the byte "a" joins the run and makes it false. An empty run counts as all
                // digits, so at = 0 with "-" gives true even when the filler is a letter. Bytes
                // behind the end of the run must not affect the flag.
                EXPECT_EQ(allDigits, digitsBefore && (!name || (digit && filler == '7')))
                    << at << " " << b << " " << filler;
            }
        }
    }
}

// A plain TEST, because the machine needs a code page of its own before the first read.
TEST(TokenizerDoubleByte, LeadBytesCarryTheirTrailByteInCodePage932) {
    zelp::platform::MachineFacts facts;
    facts.codePage = 932;
    zelp::test::TempMachine machine(facts);
    // 0x81 0x22 is one character: its trail byte is no quote.
    auto reads = ReadAll("*A: \"\x81\x22x\"\n*B: \x82\n*C: z\n");
    // Two statements and the end code. "*C: z" is not a third one, because the line end before it
    // was taken as the trail byte of 0x82.
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].value, "\"\x81\x22x\"");
    // A trail byte that is a line end does not end the value.
    EXPECT_EQ(reads[1].value, "\x82\n*C: z");
    // The same far into a value.
    for (int at = 0; at <= kFarthestStop; ++at) {
        const std::string value =
            std::string(static_cast<std::size_t>(at), 'x') + "\x81\x22" + std::string(20, 'y');
        // Moving the pair through 41 offsets also places the lead byte last in one block and the
        // trail byte first in the next, where a scan in blocks could mistake the trail byte for a
        // quote.
        EXPECT_EQ(ReadAll("*A: " + value + "\n"),
                  (std::vector<Read>{Ok(1, "A", "", "", value), kEnd}))
            << at;
    }
}

TEST(TokenizerDoubleByte, SingleByteCodePageSeesTheQuote) {
    zelp::test::TempMachine machine;
    int endState = -1;
    auto reads = ReadAll("*A: \"\x81\x22x\"\n", &endState);
    // 0x22 closes the quote, the last one opens another that never closes.
    EXPECT_EQ(reads.back().code, kDscEndOfFile);
    // The same bytes close properly under code page 932. The end code alone would look the same
    // for a clean text, so the end state is what shows the open quote.
    EXPECT_EQ(endState, kDscReadUnclosed);
}

TEST(ValueText, QuotedTextDecoding) {
    // Text before the first quote is skipped. Inside the quotes <41 42> gives "AB", with the blank
    // ignored, and the single digit in <4> gives nothing. A percent sign makes the next character
    // literal, so %" is a quote and %< starts no hex bytes. Line breaks are left out, and a
    // missing closing quote ends the text at the end of the buffer. The expected "\x1b" is a
    // separate literal because a following E would be read as another hex digit.
    struct QuotedCase {
        std::string in;
        std::string out;
        std::string rest;
    } cases[] = {
        {"\"plain\" tail", "plain", " tail"},
        {"skip \"a<41 42>c\"", "aABc", ""},
        {"\"<1b>E<0D0a>\"",
         "\x1b"
         "E\r\n",
         ""},
        {"\"odd<4>x\"", "oddx", ""},
        {"\"%\"q%%\"", "\"q%", ""},
        {"\"x%<y\"", "x<y", ""},
        {"\"line\nbreak\r\n\"", "linebreak", ""},
        {"\"unterminated", "unterminated", ""},
        {"no quote", "", ""},
        {"\"\"", "", ""},
    };
    for (const auto& c : cases) {
        // The copy gives the cursor a writable buffer and leaves c.in unchanged for the failure
        // messages.
        std::string buffer = c.in;
        DscCursor cur = DscMakeCursor(buffer.data(), static_cast<DWORD>(buffer.size()));
        char* out = nullptr;
        DWORD n = DscDecodeQuotedText(cur, false, &out);
        // The returned length marks the end of the text, so the check does not rely on a
        // terminator.
        EXPECT_EQ(std::string(out, n), c.out) << c.in;
        // The cursor is advanced by the call and stops right behind the closing quote, which
        // leaves " tail" for the next helper. Without any quote the whole text is used up.
        EXPECT_EQ(std::string(cur.text + cur.pos, cur.end - cur.pos), c.rest) << c.in;
    }
}

TEST(ValueText, WordsAndNumbers) {
    // One cursor runs through the whole string, so each check depends on the position left by the
    // one before it; a call put in between would shift all that follow.
    std::string text = "  *Alpha beta:gamma{ -12 34x";
    DscCursor c = DscMakeCursor(text.data(), static_cast<DWORD>(text.size()));
    DscWord w = DscNextWord(c);
    // Blanks and the asterisk in front are not part of the word. The byte that ended it is
    // reported in end, which lets a caller tell "beta:" from a word followed by a blank.
    EXPECT_TRUE(w.is("Alpha"));
    EXPECT_EQ(w.end, ' ');
    w = DscNextWord(c);
    EXPECT_TRUE(w.is("beta"));
    EXPECT_EQ(w.end, ':');
    w = DscNextWord(c);
    EXPECT_TRUE(w.is("gamma"));
    EXPECT_EQ(w.end, '{');
    char next = 0;
    EXPECT_EQ(DscNextNumber(c, &next), -12);
    EXPECT_EQ(next, ' ');
    EXPECT_EQ(DscNextNumber(c, &next), 34);
    // The number stops at the first byte that is no digit and reports it without using it up: the
    // next word is still "x".
    EXPECT_EQ(next, 'x');
    w = DscNextWord(c);
    EXPECT_TRUE(w.is("x"));
    // A word that runs up to the end of the text reports a NUL as its end byte. A further call
    // gives a null text, which is how a loop over words knows when to stop.
    EXPECT_EQ(w.end, '\0');
    EXPECT_EQ(DscNextWord(c).text, nullptr);
    EXPECT_EQ(DscHexDigitValue('7'), 7);
    EXPECT_EQ(DscHexDigitValue('c'), 12);
    EXPECT_EQ(DscHexDigitValue('C'), 12);
    // An empty string passes as digits, so a caller that needs a number must test for emptiness
    // itself. A minus sign is no digit, although DscNextNumber accepts it.
    EXPECT_TRUE(DscIsDigitString(""));
    EXPECT_FALSE(DscIsDigitString("-1"));
    EXPECT_TRUE(DscIsAlnumString("Ab9"));
    EXPECT_FALSE(DscIsAlnumString("A_b"));
}

TEST(ValueText, CharacterClasses) {
    EXPECT_TRUE(DscIsClass('/', kDscNameChar));
    EXPECT_TRUE(DscIsClass('`', kDscNameChar));
    EXPECT_FALSE(DscIsClass('-', kDscNameChar));
    // This is why "*ZPD_Name/2" is malformed: the option word ends at the slash, and a slash
    // cannot start a translation.
    EXPECT_FALSE(DscIsClass('/', kDscOptionChar));
    EXPECT_FALSE(DscIsClass(':', kDscOptionChar));
    EXPECT_TRUE(DscIsClass('*', kDscOptionChar));
    // The bar ends a word even without blanks around it, while the underscore must not, or names
    // such as ZPD_Name would fall apart.
    EXPECT_TRUE(DscIsClass('|', kDscWordEnd));
    EXPECT_TRUE(DscIsClass('*', kDscWordEnd));
    EXPECT_FALSE(DscIsClass('_', kDscWordEnd));
    // The first byte above ASCII belongs to no class, so it ends names and option words.
    EXPECT_EQ(DescCharClassTable[0x80], 0);
    EXPECT_EQ(DescCharClassTable[0x7F], 0);
}

} // namespace

} // namespace tokenizer_test
